#include "platform/core/relativeupdate.h"

#include <cmath>

namespace RelativeUpdate {

namespace {

constexpr double kQtyScale = 1e6;

} // namespace

QString fenOf(const QString &expr)
{
    return QStringLiteral("ROUND((%1) * 100)").arg(expr);
}

QString qtyStepsOf(const QString &expr)
{
    return QStringLiteral("ROUND((%1) * 1000000)").arg(expr);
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
