#pragma once

#include <QString>
#include <QtGlobal>

// Amounts in whole fen, so sums, tolerances and readings never suffer from binary fractions.
namespace Money {

// Nearest fen (halves away from zero); tolerant of values such as 0.29 held as 0.28999...
qint64 toFen(double amount);
// Whole fen cut toward zero, as a cash register cuts; a value that is a whole fen but for
// binary representation (1.15 held as 1.149999...) counts as that fen.
qint64 toFenTruncated(double amount);
double fromFen(qint64 fen);
// "12.30", "-0.05".
QString text(qint64 fen);

} // namespace Money
