#pragma once

#include "platform/core/dbresult.h"

// A document line a save or posting refused: the user reads "第2行 " and `text`, the log gets
// "line 2: " and `why`.
inline DbResult lineRefusal(int line, const QString &text, const QString &why)
{
    return DbResult::refusal(QStringLiteral("第%1行 ").arg(line) + text, QStringLiteral("line %1: ").arg(line) + why);
}
