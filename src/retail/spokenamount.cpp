/*
 * Turns an amount in fen into upper-case Chinese money words and plays them as one recorded sound
 * per character. MoneyToChinese walks the digits from the highest place down. p counts places
 * above the fen digit: 0 分, 1 角, 2 元, then 拾 through 亿, repeating every eight places. z counts the
 * run of zeros since the last non-zero digit. SpeakAmount cuts the text one character at a time
 * with MidText for PlayVoiceFile.
 */
#include "retail/spokenamount.h"

#include "platform/core/apppaths.h"
#include "platform/core/money.h"
#include "platform/sound.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <cmath>

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kLargeUnits = QStringLiteral("拾佰仟万拾佰仟亿");
const QString kSmallUnits = QStringLiteral("分角元");

QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

} // namespace

QString MoneyTooLargeText()
{
    return QStringLiteral("数值过大!");
}

std::optional<QString> MoneyToChinese(qint64 fen)
{
    const bool negative = fen < 0;
    // Negating as unsigned keeps even the most negative qint64 representable.
    const QString s = QString::number(negative ? -static_cast<quint64>(fen) : static_cast<quint64>(fen));
    if (s.size() > 18)
        return std::nullopt;
    QString out;
    if (negative)
        out += u'负';
    const int n = int(s.size());
    // A zero fen digit ends the reading with 整; a non-zero one puts 零 after a zero 角.
    const bool fenDigitZero = s.back() == u'0';
    int z = 0;
    bool wrote = false;
    auto write = [&](QChar c) {
        out += c;
        wrote = true;
    };
    for (int i = 0; i < n; ++i) {
        const int p = n - 1 - i;
        const int d = s.at(i).digitValue();
        if (d == 0) {
            // A zero in a 亿 place still writes its unit. A zero in the 万 place writes 万 unless the
            // three places just above it were zero too.
            if ((p - 6) % 4 == 0 && p >= 6 && (p >= 8 || z < 3))
                write(kLargeUnits.at((p - 3) % 8));
            ++z;
            if (n > 1 && p == 1 && !fenDigitZero)
                write(u'零');
        } else {
            if ((z > 0 && p >= 2 && (p - 1) % 4 != 0) || (z >= 4 && p >= 2))
                write(u'零');
            write(kDigits.at(d));
            z = 0;
        }
        // A unit follows each non-zero digit, and 元 is written at place 2 even after zeros.
        // Worked: 1005 fen gives 壹拾, then 元, 零 for the zero 角, then 伍分, making 壹拾元零伍分.
        if (z == 0 || p == 2)
            write(p >= 3 ? kLargeUnits.at((p - 3) % 8) : kSmallUnits.at(p));
    }
    // Only zero reaches here with nothing written: 0 fen gives 零元整.
    if (!wrote)
        out += QStringLiteral("零元整");
    else if (fenDigitZero)
        out += u'整';
    return out;
}

std::optional<QString> MoneyToChinese(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) * 100.0 >= 1e18)
        return std::nullopt;
    return MoneyToChinese(Money::toFenTruncated(amount));
}

QString MidText(const QString &text, int start, int count)
{
    if (start > gbk(text).size())
        return QStringLiteral("ERROR_OVERSTRING");
    if (count <= 0 || start < 1)
        return QString();
    return text.mid(start - 1, count);
}

void PlayVoiceFile(const QString &name)
{
    const QString file = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".wav") : name;
    const QString path = AppPaths::fileInFolder(QStringLiteral("MEDIA"), file);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        SoundPlayer::instance().playDefault();
        return;
    }
    SoundPlayer::instance().playFile(path);
}

void SpeakAmount(const QString &text)
{
    const QByteArray bytes = gbk(text);
    int high = 0;
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) > 126)
            ++high;
    // Counts bytes above 126 and halves that count to get the number of double-byte characters,
    // then plays that many characters from the start.
    const int characters = high / 2;
    for (int j = 1; j <= characters; ++j)
        PlayVoiceFile(MidText(text, j, 1));
}
