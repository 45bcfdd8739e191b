#include "platform/core/relativeupdate.h"

#include <cmath>

namespace RelativeUpdate {

namespace {

constexpr double kQtyScale = 1e6;

// ROUND of a double rounds a half away from zero on SQLite but to the even neighbour on
// PostgreSQL, so a figure on a half fen (10.125) would be stored differently by the two engines.
// The correction moves PostgreSQL's result one unit away from zero exactly when the figure lay on
// a half; on SQLite the condition never holds. Both engines do the same double arithmetic, so they
// agree for every stored value, not only for exact halves.
QString wholeUnits(const QString &scaled)
{
    return QStringLiteral("(ROUND(%1) + CASE WHEN %1 > 0 AND %1 - ROUND(%1) = 0.5 THEN 1"
                          " WHEN %1 < 0 AND ROUND(%1) - %1 = 0.5 THEN -1 ELSE 0 END)")
        .arg(scaled);
}

} // namespace

QString fenOf(const QString &expr)
{
    return wholeUnits(QStringLiteral("((%1) * 100)").arg(expr));
}

QString qtyStepsOf(const QString &expr)
{
    return wholeUnits(QStringLiteral("((%1) * 1000000)").arg(expr));
}

QString addFen(const QString &column)
{
    return QStringLiteral("%1 = (%2 + ?) / 100.0").arg(column, fenOf(column));
}

QString addQty(const QString &column)
{
    return QStringLiteral("%1 = (%2 + ?) / 1000000.0").arg(column, qtyStepsOf(column));
}

qint64 qtySteps(double qty)
{
    return std::isfinite(qty) ? std::llround(qty * kQtyScale) : 0;
}

} // namespace RelativeUpdate
