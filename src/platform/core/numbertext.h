#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

// The one rule for numbers as text: how a stored number is shown (grids, panes, workbooks) and
// how typed or read text becomes a number. Nothing else formats or parses a figure.
namespace NumberText {

// The largest quantity or price a pharmacy types, and the largest amount; beyond these a typed
// figure is a slip, and their products still fit in fen with room to spare.
constexpr double kMaxFigure = 1e9;
constexpr double kMaxAmount = 1e13;

// A stored number as stored: at most 15 significant digits, no float noise, no exponent, no
// trailing zeros, "0" for zero (121893.27, 0.3 for 0.1 + 0.2, 9.8).
QString plain(double v);
// With a display format: "0.00" (fixed decimals), "#,##0.00" (and digit groups), "0" etc.;
// an empty format is plain().
QString formatted(double v, const QString &format);
// A grid value: numbers by plain() or the format, anything else as its text, null as empty.
QString display(const QVariant &v, const QString &format = QString());
// Whether a stored value of this type is a number (an integer of any width or a float).
bool isNumber(QMetaType type);
// The value rounded to 15 significant digits (9.8 for 9.800000000000001), as a workbook stores it.
double rounded15(double v);

enum class Sign { NonNegative, Any };

// Typed text (blanks around it allowed): ASCII digits with at most one "." and, when `sign`
// allows, a leading "-"; at least one digit; no group separators, exponents, "nan" or "inf",
// and no more than `limit` either way. False leaves *value untouched.
bool parse(const QString &text, double *value, Sign sign = Sign::Any, double limit = kMaxFigure);
// The same as an amount in whole fen (nearest), up to `limit` yuan.
bool parseFen(const QString &text, qint64 *fen, Sign sign = Sign::Any, double limit = kMaxAmount);

} // namespace NumberText
