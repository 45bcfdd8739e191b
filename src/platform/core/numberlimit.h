#pragma once

#include "platform/core/numbertext.h"

namespace NumberText {

// Text parse() refuses only for its size (any number of digits): 1 above `limit`, -1 below
// minus `limit`; 0 for a figure within it or text that is no number at all. A cap compares
// such a slip as beyond itself instead of calling it malformed.
int beyondLimit(const QString &text, Sign sign = Sign::Any, double limit = kMaxFigure);

} // namespace NumberText
