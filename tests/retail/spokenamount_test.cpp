/*
 * Checks the Chinese uppercase money reading MoneyToChinese, its refusal of amounts past eighteen
 * digits, and the substring helper MidText. It also checks that SpeakAmount and PlayVoiceFile play
 * one MEDIA wav per character, falling back to a default, and that Money converts to and from
 * whole fen. The data tests feed rows into single comparison functions; the rest use fixed values.
 */
#include "testregistry.h"

#include "platform/core/apppaths.h"
#include "platform/core/money.h"
#include "platform/sound.h"
#include "retail/spokenamount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SpokenAmountTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("reading");
        // The rows cover 零 for inner zero runs, the 万 and 亿 boundaries, negatives, doubles that
        // fall just below a fen in binary, and truncation. For example, 12.034 reads as 12.03,
        // "壹拾贰元零叁分".
        const QList<QPair<double, const char *>> rows = {
            {0, "零元整"},
            {0.03, "叁分"},
            {0.30, "叁角整"},
            {0.1, "壹角整"},
            {1.00, "壹元整"},
            {10.00, "壹拾元整"},
            {12.03, "壹拾贰元零叁分"},
            {12.034, "壹拾贰元零叁分"},
            {12.30, "壹拾贰元叁角整"},
            {105.00, "壹佰零伍元整"},
            {1005.50, "壹仟零伍元伍角整"},
            {1010.00, "壹仟零壹拾元整"},
            {10050.00, "壹万零伍拾元整"},
            {1000000.01, "壹佰万元零壹分"},
            {1000000.10, "壹佰万元壹角整"},
            {10000001.00, "壹仟万零壹元整"},
            {100000000.00, "壹亿元整"},
            {100010000.00, "壹亿零壹万元整"},
            {123456789.12, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
            {-12.03, "负壹拾贰元零叁分"},
            {-0.03, "负叁分"},
            // Amounts whose binary form lies just below the fen.
            {0.29, "贰角玖分"},
            {1.15, "壹元壹角伍分"},
            {2.01, "贰元零壹分"},
            {4.35, "肆元叁角伍分"},
            // Cut, not rounded, however large the amount.
            {10000.019, "壹万元零壹分"},
            {123456.789, "壹拾贰万叁仟肆佰伍拾陆元柒角捌分"},
            {9999999.999, "玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        };
        // Rows are named by the amount to three decimals, for example 0.1 becomes "0.100", which
        // keeps 12.03 and 12.034 apart.
        for (const auto &[amount, reading] : rows)
            QTest::newRow(qPrintable(QString::number(amount, 'f', 3))) << amount << QString::fromUtf8(reading);
    }
    void readsAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, reading);
        QCOMPARE(MoneyToChinese(amount).value_or(QStringLiteral("<none>")), reading);
    }

    void refusesMoreThanEighteenDigits()
    {
        // The integer overload accepts 18 nines and refuses 10^18, which has nineteen digits.
        // Among doubles, -1e17 and infinity are refused.
        QCOMPARE(MoneyToChinese(qint64(999999999999999999)).has_value(), true);
        QCOMPARE(MoneyToChinese(qint64(1000000000000000000)).has_value(), false);
        QCOMPARE(MoneyToChinese(-1e17).has_value(), false);
        QCOMPARE(MoneyToChinese(qInf()).has_value(), false);
        QCOMPARE(MoneyTooLargeText(), QStringLiteral("数值过大!"));
    }

    void midTextCountsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::newRow("first") << QStringLiteral("壹拾元整") << 1 << 1 << QStringLiteral("壹");
        QTest::newRow("third") << QStringLiteral("壹拾元整") << 3 << 2 << QStringLiteral("元整");
        QTest::newRow("past end shortened") << QStringLiteral("壹拾元整") << 4 << 5 << QStringLiteral("整");
        // "壹拾" has two characters. Start 4 yields an empty string while start 5 yields
        // ERROR_OVERSTRING, so the error limit is not the character count.
        QTest::newRow("start within bytes, past characters") << QStringLiteral("壹拾") << 4 << 1 << QString();
        QTest::newRow("start past bytes") << QStringLiteral("壹拾") << 5 << 1 << QStringLiteral("ERROR_OVERSTRING");
        QTest::newRow("no count") << QStringLiteral("壹拾") << 1 << 0 << QString();
        QTest::newRow("ascii") << QStringLiteral("abc") << 2 << 1 << QStringLiteral("b");
    }
    void midTextCountsCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, result);
        QCOMPARE(MidText(text, start, count), result);
    }

    void speaksEachCharacterInOrderWithTheDefaultForMissingFiles()
    {
        QTemporaryDir dir;
        // MEDIA under a temporary base directory holds wav files for 负, 叁 and 分 only.
        AppPaths::setBaseDir(dir.path());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("MEDIA")));
        for (const QString &c : {QStringLiteral("负"), QStringLiteral("叁"), QStringLiteral("分")}) {
            QFile f(dir.filePath(QStringLiteral("MEDIA/") + c + QStringLiteral(".wav")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        RecordingSoundPlayer sound;
        SpeakAmount(*MoneyToChinese(Money::toFen(-0.03)));
        // 0.0 reads "零元整"; none of its three characters has a file, so the default sound plays
        // three times.
        SpeakAmount(*MoneyToChinese(Money::toFen(0.0)));
        const QString media = dir.filePath(QStringLiteral("MEDIA/"));
        QCOMPARE(sound.played, QStringList({media + QStringLiteral("负.wav"), media + QStringLiteral("叁.wav"),
                                            media + QStringLiteral("分.wav"), QStringLiteral("<default>"),
                                            QStringLiteral("<default>"), QStringLiteral("<default>")}));
        sound.played.clear();
        // A name that climbs out of MEDIA with "../" plays the default sound, not the file it
        // points to.
        PlayVoiceFile(QStringLiteral("../叁"));
        QCOMPARE(sound.played, QStringList{QStringLiteral("<default>")});
        // Resets the base directory so later tests do not use the deleted temporary one.
        AppPaths::setBaseDir(QString());
    }

    void moneyKeepsWholeFen()
    {
        // toFen rounds: 0.29 gives 29 despite its binary form, and -0.005 gives -1. toFenTruncated
        // cuts toward zero, so ±12.039 gives ±1203.
        QCOMPARE(Money::toFen(0.29), qint64(29));
        QCOMPARE(Money::toFen(-0.005), qint64(-1));
        QCOMPARE(Money::toFenTruncated(12.039), qint64(1203));
        QCOMPARE(Money::toFenTruncated(-12.039), qint64(-1203));
        QCOMPARE(Money::text(-5), QStringLiteral("-0.05"));
        QCOMPARE(Money::text(123456), QStringLiteral("1234.56"));
    }
};

#include "spokenamount_test.moc"
PHARMA_TEST(SpokenAmountTest, Plain)
