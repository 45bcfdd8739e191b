#pragma once

#include <QString>

namespace StaffCodes {

// The code inside a tree caption such as "[01]药房": from the second character up to the one
// before the first "]" (the whole rest when there is none).
inline QString codeOfCaption(const QString &caption)
{
    const QString t = caption.trimmed();
    const qsizetype close = t.indexOf(u']');
    return close < 0 ? t.mid(1) : t.mid(1, close - 1);
}

} // namespace StaffCodes
