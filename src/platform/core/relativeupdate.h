#pragma once

#include <QString>
#include <QtGlobal>

// Stored figures that change by an amount ("SET xfje = xfje + ?"). The change stays one relative
// statement, so workstations changing the same row at once still add up; the statement works in
// whole units of the figure's precision, so the stored value is the exact decimal to the fen (or
// to the millionth for quantities) and no binary tail is carried from one update to the next.
// Integers below 2^53 are exact in a double and one division by 100 (or 1e6) gives the double
// nearest to the decimal on both engines.
namespace RelativeUpdate {

// Whole units are rounded half away from zero on both engines.
// "column = (ROUND(column * 100) + ?) / 100.0": bind the change in whole fen.
QString addFen(const QString &column);
// "column = (ROUND(column * 1000000) + ?) / 1000000.0": bind the change as qtySteps().
QString addQty(const QString &column);
// A stored money figure (or any money expression) in whole fen, for conditions.
QString fenOf(const QString &expr);
// A stored quantity in millionths, for conditions.
QString qtyStepsOf(const QString &expr);
// A quantity in the millionths quantities are kept to.
qint64 qtySteps(double qty);

} // namespace RelativeUpdate
