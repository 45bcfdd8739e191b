#pragma once

#include "platform/core/dbresult.h"

#include <QStringList>

// The print templates registered per report key (table reportfile). Widget-free.
namespace ReportFiles {

// The template file names registered for `reportKey` (any letter case), trimmed, in the order
// the database returns them.
DbResult templateNames(const QString &reportKey, QStringList *names);

} // namespace ReportFiles
