/*
 * Converts doubles to display text and typed text to doubles. digitsOf reduces a value to its 15
 * significant decimal digits and an exponent. plain places the decimal point among those digits,
 * rounded15 reads that text back, and formatted rounds plain's text in decimal to a format's
 * decimal count and adds digit groups. parse accepts only text that wellFormed passes and that
 * lies within a limit. beyondLimit and parseFen build on parse, and parseFen hands the figure to
 * Money::toFen.
 */
#include "platform/core/numbertext.h"
#include "platform/core/numberlimit.h"

#include "platform/core/money.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>

namespace NumberText {

namespace {

// Digits and decimal exponent of v to 15 significant digits: v = 0.d1d2...d15 x 10^exp.
struct Digits {
    bool negative = false;
    QString digits; // without trailing zeros; empty for zero
    int exp = 0;
};

Digits digitsOf(double v)
{
    Digits d;
    if (v == 0 || !std::isfinite(v))
        return d;
    // Fourteen decimals in exponent form give 15 significant digits: 121893.27 becomes
    // 1.21893270000000e+05, which gives digits 12189327 once the trailing zeros go, and exp 5 + 1
    // = 6.
    const QString e = QString::number(v, 'e', 14); // "-1.23456789012345e+05"
    int i = 0;
    if (e.at(0) == u'-') {
        d.negative = true;
        ++i;
    }
    const int ePos = e.indexOf(u'e');
    for (int k = i; k < ePos; ++k)
        if (e.at(k).isDigit())
            d.digits += e.at(k);
    d.exp = e.mid(ePos + 1).toInt() + 1;
    while (d.digits.endsWith(u'0'))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.negative = false;
    return d;
}

QString grouped(const QString &whole)
{
    QString out;
    const int n = int(whole.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before each digit that is followed by a multiple of three digits: 1234567
        // gives 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += whole.at(i);
    }
    return out;
}

} // namespace

QString plain(double v)
{
    if (!std::isfinite(v))
        return QString::number(v);
    const Digits d = digitsOf(v);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString whole, frac;
    // 0.05 (digits 5, exp -1) gives whole 0 and fraction 05; 1200 (digits 12, exp 4) is padded to
    // 1200; 121893.27 (exp 6) splits into 121893 and 27.
    if (d.exp <= 0) {
        whole = QStringLiteral("0");
        frac = QString(-d.exp, u'0') + d.digits;
    } else if (d.exp >= d.digits.size()) {
        whole = d.digits + QString(d.exp - d.digits.size(), u'0');
    } else {
        whole = d.digits.left(d.exp);
        frac = d.digits.mid(d.exp);
    }
    return (d.negative ? QStringLiteral("-") : QString()) + whole
        + (frac.isEmpty() ? QString() : QStringLiteral(".") + frac);
}

double rounded15(double v)
{
    return std::isfinite(v) ? plain(v).toDouble() : v;
}

QString formatted(double v, const QString &format)
{
    if (format.isEmpty() || !std::isfinite(v))
        return plain(v);
    const qsizetype point = format.indexOf(u'.');
    // Only the characters after '.' set the count: #,##0.00 and 0.00 both give 2, and a format
    // without '.' gives 0.
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    // Rounded in decimal from the number as stored (half away from zero), so 1.005 held as
    // 1.00499... shows 1.01 as it was typed.
    QString t = plain(v);
    bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    const qsizetype p = t.indexOf(u'.');
    QString digits = p < 0 ? t : t.left(p);
    QString frac = p < 0 ? QString() : t.mid(p + 1);
    const bool up = frac.size() > decimals && frac.at(decimals) >= u'5';
    frac = frac.left(decimals).leftJustified(decimals, u'0');
    digits += frac;
    // The carry runs through the nines: 9.995 at 2 decimals gives digits 999 with its 5 rounding
    // up, so they turn to 000, a 1 is prepended, and the result is 10.00.
    if (up) {
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits.at(i) == u'9'; --i)
            digits[i] = u'0';
        if (i >= 0)
            digits[i] = QChar(digits.at(i).unicode() + 1);
        else
            digits.prepend(u'1');
    }
    const int cut = int(digits.size()) - decimals;
    t = digits.left(cut) + (decimals > 0 ? QStringLiteral(".") + digits.mid(cut) : QString());
    const qsizetype tp = t.indexOf(u'.');
    QString whole = tp < 0 ? t : t.left(tp);
    const QString rest = tp < 0 ? QString() : t.mid(tp);
    if (format.contains(u','))
        whole = grouped(whole);
    // "-0.00" for a tiny negative value is just zero.
    if (negative && !std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        negative = false;
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

bool isNumber(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString display(const QVariant &v, const QString &format)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatted(v.toDouble(), format);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers without a format keep their own text, so they are not cut to 15 significant
        // digits.
        return format.isEmpty() ? v.toString() : formatted(v.toDouble(), format);
    default:
        return v.toString();
    }
}

namespace {

// Digits with at most one "." and, when `sign` allows, a leading "-"; at least one digit.
bool wellFormed(const QString &t, Sign sign)
{
    int i = 0;
    if (i < t.size() && t.at(i) == u'-') {
        if (sign != Sign::Any)
            return false;
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    // A lone '-' or '.' has no digit and is refused; 5. and .5 are accepted.
    return digits > 0;
}

} // namespace

bool parse(const QString &text, double *value, Sign sign, double limit)
{
    const QString t = text.trimmed();
    if (!wellFormed(t, sign))
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Text that wellFormed passes can still be out of range, such as 2000000000 against the
    // default limit of 1e9; the finite and limit checks refuse it.
    if (!ok || !std::isfinite(v) || std::fabs(v) > limit)
        return false;
    *value = v == 0 ? 0.0 : v; // no "-0"
    return true;
}

int beyondLimit(const QString &text, Sign sign, double limit)
{
    const QString t = text.trimmed();
    double v = 0;
    // Only well-formed text that parse still refuses lies beyond the limit, and the result takes
    // the text's sign: 2000000000 gives 1, -2000000000 gives -1, and abc gives 0.
    if (!wellFormed(t, sign) || parse(t, &v, sign, limit))
        return 0;
    return t.startsWith(u'-') ? -1 : 1;
}

bool parseFen(const QString &text, qint64 *fen, Sign sign, double limit)
{
    double v = 0;
    if (!parse(text, &v, sign, limit))
        return false;
    *fen = Money::toFen(v);
    return true;
}

} // namespace NumberText
