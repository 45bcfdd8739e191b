/*
 * Checks Money's conversions between fen (whole hundredths) and text or doubles. It covers fixed
 * and plain text, parsing of typed amounts, rounding of doubles and the amount of a line. Each
 * `_data` slot fills rows that its paired slot fetches by column name.
 */
#include "testregistry.h"

#include "platform/core/money.h"

#include <QTest>

class MoneyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void amountTexts_data()
    {
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("plain");
        QTest::newRow("zero") << qint64(0) << "0.00" << "0";
        QTest::newRow("tenths") << qint64(1230) << "12.30" << "12.3";
        QTest::newRow("whole, ending in zero") << qint64(10000) << "100.00" << "100";
        QTest::newRow("negative fen") << qint64(-5) << "-0.05" << "-0.05";
        QTest::newRow("negative whole") << qint64(-2500) << "-25.00" << "-25";
    }
    void amountTexts()
    {
        QFETCH(qint64, fen);
        QFETCH(QString, fixed);
        QFETCH(QString, plain);
        QCOMPARE(Money::text(fen), fixed);
        QCOMPARE(Money::plainText(fen), plain);
        // What is shown reads back as the same amount.
        qint64 back = -1;
        QVERIFY(Money::parseFen(plain, &back));
        QCOMPARE(back, fen);
    }

    void typedAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("fen");
        // 31.6 read as 3160 fen: blanks on both sides are accepted.
        QTest::newRow("blanks around") << " 31.6 " << true << qint64(3160);
        QTest::newRow("binary fraction") << "0.29" << true << qint64(29);
        // -0.125 is -12.5 fen, and rounding away from zero gives -13.
        QTest::newRow("half a fen rounds away from zero") << "-0.125" << true << qint64(-13);
        // Failing rows expect `got` still at -1, so parseFen must leave its output alone when it
        // returns false.
        QTest::newRow("empty") << "" << false << qint64(-1);
        QTest::newRow("two points") << "1..2" << false << qint64(-1);
        QTest::newRow("trailing minus") << "31.65-" << false << qint64(-1);
        QTest::newRow("not finite") << "inf" << false << qint64(-1);
    }
    void typedAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(qint64, fen);
        qint64 got = -1;
        QCOMPARE(Money::parseFen(typed, &got), ok);
        QCOMPARE(got, fen);
    }

    // A half fen rounds away from zero as the figure is written, whatever side of the half its
    // binary double lies on; figures near a half but not on it round to their nearest fen.
    void halfFenAsWritten_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("1.005, held below the half") << 1.005 << qint64(101);
        QTest::newRow("0.285, held below the half") << 0.285 << qint64(29);
        QTest::newRow("2.675, held below the half") << 2.675 << qint64(268);
        QTest::newRow("28.745, held on the half") << 28.745 << qint64(2875);
        QTest::newRow("1.015, held below the half") << 1.015 << qint64(102);
        QTest::newRow("negative") << -1.005 << qint64(-101);
        // 1.00499 is 100.499 fen, below the half, so it rounds to 100.
        QTest::newRow("just under the half") << 1.00499 << qint64(100);
        QTest::newRow("just over the half") << 1.00501 << qint64(101);
        // 3 × 1.005 is written 3.015, which is 301.5 fen and rounds up to 302.
        QTest::newRow("a product, 3 x 1.005") << 3 * 1.005 << qint64(302);
        // 1.5 × 0.29 is 0.435, or 43.5 fen, which rounds to 44.
        QTest::newRow("a product, 1.5 x 0.29") << 1.5 * 0.29 << qint64(44);
        QTest::newRow("large, on the half") << 12345678.905 << qint64(1234567891);
    }
    void halfFenAsWritten()
    {
        QFETCH(double, amount);
        QFETCH(qint64, fen);
        QCOMPARE(Money::toFen(amount), fen);
        qint64 typed = 0;
        // The figure written out as text and parsed back must give the same fen as toFen.
        QVERIFY(Money::parseFen(Money::numberText(amount), &typed));
        QCOMPARE(typed, fen);
        // Rounded to two decimals, the figure is the one its fen stand for.
        QCOMPARE(Money::toFen(Money::round2(amount)), fen);
        QCOMPARE(Money::round2(amount), Money::fromFen(fen));
    }

    void lineAmountsToTheNearestFen()
    {
        // 3 × 3.3 is 989.99… fen, and the nearest fen is 990.
        QCOMPARE(Money::lineFen(3, 3.3), qint64(990)); // 9.899999... in binary
        QCOMPARE(Money::lineFen(12, 12.5), qint64(15000));
        // -1.5 × 12.5 = -18.75, exactly -1875 fen.
        QCOMPARE(Money::lineFen(-1.5, 12.5), qint64(-1875));
        // 0.333 is 33.3 fen, which rounds down to 33.
        QCOMPARE(Money::lineFen(0.333, 1), qint64(33));
        QCOMPARE(Money::lineFen(3, 1.005), qint64(302)); // 3.015, held as 3.01499...
    }
};

#include "money_test.moc"
PHARMA_TEST(MoneyTest, Plain)
