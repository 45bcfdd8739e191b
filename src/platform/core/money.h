#pragma once

#include <QString>
#include <QtGlobal>

// Amounts in whole fen, so sums, tolerances and readings never suffer from binary fractions,
// and the number texts the windows show and read.
namespace Money {

// Nearest fen (halves away from zero); tolerant of values such as 0.29 held as 0.28999...
qint64 toFen(double amount);
// Whole fen cut toward zero, as a cash register cuts; a value that is a whole fen but for
// binary representation (1.15 held as 1.149999...) counts as that fen.
qint64 toFenTruncated(double amount);
double fromFen(qint64 fen);
// "12.30", "-0.05".
QString text(qint64 fen);
// The amount without trailing zeros: "12.3", "12", "-0.05", "0".
QString plainText(qint64 fen);
// A typed amount ("12.3", " -5 ") in fen; false for anything that is not a finite number.
bool parseFen(const QString &text, qint64 *fen);
// Quantity times price, to the nearest fen.
qint64 lineFen(double qty, double price);

// A number as general text: up to 15 significant digits, no trailing zeros, "0" for zero.
QString numberText(double v);
// Rounded to 2 decimals as the text with 2 decimals shows it.
double round2(double v);
// A typed number (blanks around it allowed); false for anything that is not a finite number.
bool toNumber(const QString &text, double *value);

// Numbers on the sale path (quantities, prices) that are not yet whole fen.
// General number text: up to 15 significant digits, no trailing zeros, "0" for zero.
QString numberText(double v);
// To 2 decimals the way the number is shown with 2 decimals.
double round2(double v);
// A typed number (blanks around it allowed); false for anything else, infinities included.
bool toNumber(const QString &text, double *value);

} // namespace Money
