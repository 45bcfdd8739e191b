/*
 * SettlementSpread::spread gives out an amount in fen over the payables in order and returns what
 * is written on each line as text in yuan. The amount can stop inside a line, run over all of
 * them, or be negative with only returns.
 */
#include "testregistry.h"

#include "stock/core/settlementspread.h"

#include <QTest>

// 计算's spread of an amount over the picked lines' payables (in fen).
class SettlementSpreadTest : public QObject
{
    Q_OBJECT
private slots:
    void spread_data()
    {
        QTest::addColumn<QList<qint64>>("payables");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QStringList>("written");
        const QList<qint64> mixed{10000, -3000, 5000};
        // 10000 fen to the first line leaves 2000; the −3000 return raises that to 5000, which the
        // third line takes whole. That line is expected as "50.00", while "excess left over"
        // expects "50" for the same 5000.
        QTest::newRow("everything, a return in between") << mixed << qint64(12000) << QStringList{"100", "-30", "50.00"};
        QTest::newRow("fits the first line") << mixed << qint64(6000) << QStringList{"60"};
        QTest::newRow("exactly the first line") << mixed << qint64(10000) << QStringList{"100"};
        // 10550 − 10000 + 3000 = 3550 left for the third line, written "35.50".
        QTest::newRow("into the third") << mixed << qint64(10550) << QStringList{"100", "-30", "35.50"};
        QTest::newRow("excess left over") << mixed << qint64(50000) << QStringList{"100", "-30", "50"};
        // The whole −4000 is written on the first return line, and the second gets nothing.
        QTest::newRow("only returns") << QList<qint64>{-3000, -1000} << qint64(-4000) << QStringList{"-40"};
        QTest::newRow("no lines") << QList<qint64>{} << qint64(100) << QStringList{};
    }
    void spread()
    {
        QFETCH(QList<qint64>, payables);
        QFETCH(qint64, amount);
        QFETCH(QStringList, written);
        QCOMPARE(QStringList(SettlementSpread::spread(payables, amount)), written);
    }
};

#include "settlementspread_test.moc"

PHARMA_TEST(SettlementSpreadTest, Plain)
