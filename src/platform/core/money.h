#pragma once

#include <QString>
#include <QtGlobal>

// Amounts in whole fen, so sums, tolerances and readings never suffer from binary fractions,
// and the number texts the windows show and read.
namespace Money {

// Nearest fen, halves away from zero as the figure is written: 0.29 held as 0.28999... is 29 fen,
// 1.005 held as 1.00499... is 101 fen, a product 3 x 1.005 (3.01499... in binary) 302 fen.
// An amount beyond what a pharmacy handles (or not finite) is held at that limit with its sign
// instead of wrapping round to a negative figure; fits() tells such amounts apart first.
qint64 toFen(double amount);
// Whether `amount` is finite and within the amounts a pharmacy handles (NumberText::kMaxAmount).
bool fits(double amount);
// Whole fen cut toward zero, as a cash register cuts; a value that is a whole fen but for
// binary representation (1.15 held as 1.149999...) counts as that fen.
qint64 toFenTruncated(double amount);
double fromFen(qint64 fen);
// The amount at its nearest fen (toFen), as a figure: what a money cell shows and stores.
double atFen(double amount);
// "12.30", "-0.05".
QString text(qint64 fen);
// The amount without trailing zeros: "12.3", "12", "-0.05", "0".
QString plainText(qint64 fen);
// A typed amount ("12.3", " -5 ") in fen; false for anything NumberText::parse refuses.
bool parseFen(const QString &text, qint64 *fen);
// Quantity times price, to the nearest fen (held at the limit as toFen is).
qint64 lineFen(double qty, double price);

// A number as general text: NumberText::plain.
QString numberText(double v);
// Rounded to 2 decimals as the text with 2 decimals shows it (NumberText::formatted: 1.005 is 1.01).
double round2(double v);
// A typed number (blanks around it allowed) by NumberText::parse, up to an amount's limit.
bool toNumber(const QString &text, double *value);

} // namespace Money
