#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "platform/core/transaction.h"
#include "refdata/core/goodsgrid.h"

using namespace shop;

namespace {

// More goods than the grid keeps pages of, so reading them all evicts pages on the way.
constexpr int kGoods = GoodsGrid::kPageRows * GoodsGrid::kPagesKept + 300; // a multiple of 250

// Goods "G00000".. alternately in sub-categories 0101 and 0102, with a category row between.
QList<qint64> fill()
{
    addCategory(2, QStringLiteral("0101"), QStringLiteral("抗生素"));
    Transaction tx;
    QSqlQuery q;
    const int perStatement = 250;
    QStringList marks;
    for (int i = 0; i < perStatement; ++i)
        marks << QStringLiteral("(3, ?, ?)");
    q.prepare(QStringLiteral("INSERT INTO goods (bz, F_goodsno, F_goodsname) VALUES ") + marks.join(u','));
    for (int i = 0; i < kGoods; ++i) {
        q.addBindValue(i % 2 ? QStringLiteral("0102") : QStringLiteral("0101"));
        q.addBindValue(QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')));
        if ((i + 1) % perStatement == 0) {
            if (!q.exec())
                qFatal("fill: %s", qPrintable(q.lastError().text()));
            q.prepare(QStringLiteral("INSERT INTO goods (bz, F_goodsno, F_goodsname) VALUES ") + marks.join(u','));
        }
    }
    if (!tx.commit())
        qFatal("fill: commit");
    QList<qint64> ids;
    q.exec(QStringLiteral("SELECT F_spid FROM goods WHERE bz = 3 ORDER BY F_spid"));
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

QString name(int i)
{
    return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'));
}

} // namespace

class GoodsGridTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsReadPageByPageAreTheListedGoods()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const QList<qint64> ids = fill();
        QCOMPARE(ids.size(), kGoods);
        GoodsGrid grid;
        QVERIFY2(grid.open(QString()), qPrintable(grid.lastError()));
        QCOMPARE(grid.rowCount(), kGoods);
        // Forward, then backward (the first pages were dropped meanwhile and are read again).
        for (int row = 0; row < kGoods; ++row)
            QCOMPARE(grid.data(grid.index(row, 1)).toString(), name(row));
        for (int row = kGoods - 1; row >= 0; row -= 7) {
            QCOMPARE(grid.value(row, QStringLiteral("f_goodsname")).toString(), name(row));
            QCOMPARE(grid.idAt(row), ids.at(row));
            QCOMPARE(grid.rowOfId(ids.at(row)), row);
        }
        QVERIFY(!grid.data(grid.index(kGoods, 1)).isValid());
        QCOMPARE(grid.rowOfId(0), -1);
    }

    void categorySortAndRemoval()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const QList<qint64> ids = fill();
        GoodsGrid grid;
        QVERIFY(grid.open(QStringLiteral("0102")));
        QCOMPARE(grid.rowCount(), kGoods / 2);
        QCOMPARE(grid.value(0, QStringLiteral("F_goodsno")).toString(), QStringLiteral("0102"));
        QCOMPARE(grid.rowOfId(ids.at(0)), -1); // a goods of 0101
        // Two clicks on 商品名称: descending.
        grid.sortByColumn(1);
        grid.sortByColumn(1);
        QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(grid.value(0, QStringLiteral("F_goodsname")).toString(), name(kGoods - 1));
        QCOMPARE(grid.value(150, QStringLiteral("F_goodsname")).toString(), name(kGoods - 1 - 300));
        // A removed goods leaves a gap no row shows: the rows after it move up.
        grid.removeId(grid.idAt(150));
        QCOMPARE(grid.rowCount(), kGoods / 2 - 1);
        QCOMPARE(grid.value(150, QStringLiteral("F_goodsname")).toString(), name(kGoods - 1 - 302));
        QCOMPARE(grid.value(149, QStringLiteral("F_goodsname")).toString(), name(kGoods - 1 - 298));
        // Reopening keeps the condition and starts unsorted.
        QVERIFY(grid.reopen());
        QCOMPARE(grid.codePrefix(), QStringLiteral("0102"));
        QCOMPARE(grid.sortColumn(), -1);
        QCOMPARE(grid.value(0, QStringLiteral("F_goodsname")).toString(), name(1));
        QCOMPARE(grid.rowCount(), kGoods / 2);
    }
};

#include "goodsgrid_test.moc"
PHARMA_TEST(GoodsGridTest, BothEngines)
