#include "platform/core/money.h"

#include "platform/core/numbertext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Money {

namespace {

double held(double amount)
{
    if (std::isnan(amount))
        return 0;
    return std::clamp(amount, -NumberText::kMaxAmount, NumberText::kMaxAmount);
}

} // namespace

bool fits(double amount)
{
    return std::isfinite(amount) && std::fabs(amount) <= NumberText::kMaxAmount;
}

qint64 toFen(double amount)
{
    return static_cast<qint64>(std::llround(held(amount) * 100.0));
}

qint64 toFenTruncated(double amount)
{
    const double scaled = held(amount) * 100.0;
    const double nearest = std::round(scaled);
    // Within the binary representation's error of a whole fen: the amount meant that fen. The
    // error grows with the amount but stays far below a fen (10000.019 is 1000001.9 fen).
    const double slack = std::max(1e-9, std::fabs(scaled) * 8 * std::numeric_limits<double>::epsilon());
    if (std::fabs(scaled - nearest) < slack)
        return static_cast<qint64>(nearest);
    return static_cast<qint64>(std::trunc(scaled));
}

double fromFen(qint64 fen)
{
    return static_cast<double>(fen) / 100.0;
}

QString text(qint64 fen)
{
    const qint64 a = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString plainText(qint64 fen)
{
    QString t = text(fen);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t == u"-0" ? QStringLiteral("0") : t;
}

bool parseFen(const QString &text, qint64 *fen)
{
    return NumberText::parseFen(text, fen);
}

qint64 lineFen(double qty, double price)
{
    return toFen(qty * price);
}

QString numberText(double v)
{
    return NumberText::plain(v);
}

double round2(double v)
{
    return QString::number(v, 'f', 2).toDouble();
}

bool toNumber(const QString &text, double *value)
{
    return NumberText::parse(text, value, NumberText::Sign::Any, NumberText::kMaxAmount);
}

} // namespace Money
