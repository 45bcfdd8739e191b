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

namespace {

// The fen of a decimal text as NumberText::plain writes it ("-1.005"), rounded half away from
// zero on its digits.
qint64 fenOfText(const QString &t)
{
    const bool negative = t.startsWith(u'-');
    const QString digits = negative ? t.mid(1) : t;
    const qsizetype point = digits.indexOf(u'.');
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString frac = point < 0 ? QString() : digits.mid(point + 1);
    qint64 fen = whole.toLongLong() * 100 + frac.left(2).leftJustified(2, u'0').toLongLong();
    if (frac.size() > 2 && frac.at(2) >= u'5')
        ++fen;
    return negative ? -fen : fen;
}

} // namespace

qint64 toFen(double amount)
{
    const double v = held(amount);
    const double scaled = v * 100.0;
    // Away from a half fen the binary figure rounds as its decimal would. Near one, the binary
    // figure may lie on either side of the half the decimal meant (1.005 is held as 1.00499...,
    // 3 x 1.005 comes out as 3.01499...): the figure as written, at 15 significant digits,
    // decides. The band is far wider than any binary error and costs no exactness, since the
    // written figure is right on both sides of it.
    const double offHalf = std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5);
    if (offHalf > std::max(1e-6, std::fabs(scaled) * 1e-12))
        return static_cast<qint64>(std::llround(scaled));
    return fenOfText(NumberText::plain(v));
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

double atFen(double amount)
{
    return fromFen(toFen(amount));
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
    return NumberText::formatted(v, QStringLiteral("0.00")).toDouble();
}

bool toNumber(const QString &text, double *value)
{
    return NumberText::parse(text, value, NumberText::Sign::Any, NumberText::kMaxAmount);
}

} // namespace Money
