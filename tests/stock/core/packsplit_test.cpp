/*
 * Each test function gets a new TestDatabase from init, so one data row never sees another's
 * stock. init adds a box goods as the split source, a tablet goods as the target and a supplier.
 * split inserts a 10-pack stock row for the box, builds a PackSplit::Request from the data row and
 * calls PackSplit::split. A refused or failed split must leave snapshot() unchanged. A successful
 * one must write: the source row lowered by the packs, a new target row copying the source's batch
 * details, one ledger row for each side, and goods totals equal to their rows. lookups checks how
 * many goods sourceGoods and targetGoods return for a search text.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "stock/core/packsplit.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace docfixture;

namespace {

// Every table the split writes, as one text: equal texts mean nothing changed.
QString snapshot()
{
    // Each query's rows become lines of '|'-separated values. Any changed value, added row or
    // removed row therefore changes the text.
    QString s;
    // Every query has an ORDER BY, so the same data always gives the same text.
    for (const char *sql : {"SELECT F_spid, F_qty FROM goods ORDER BY F_spid",
                            "SELECT F_id, F_spid, F_qty, F_price, F_money, F_storeloc, F_proofno FROM singprof ORDER BY F_id",
                            "SELECT f_proofno, F_spid, F_qty, F_money, F_kcid, F_iostyle FROM storeacnt ORDER BY F_kcid, F_iostyle"}) {
        QSqlQuery q = run(QString::fromLatin1(sql));
        while (q.next()) {
            // The column count is read from each query's own record, so the three queries can have
            // different widths.
            for (int i = 0; i < q.record().count(); ++i)
                s += q.value(i).toString() + u'|';
            s += u'\n';
        }
    }
    return s;
}

} // namespace

// Splitting packs of a stock row into retail units of another goods.
class PackSplitTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // mBox, mTablet and mSupplier are set in init. mRow is set by each split data row and holds
    // the source stock row that the request names.
    qint64 mBox = 0, mTablet = 0, mSupplier = 0, mRow = 0;

private slots:
    // Runs before each data row as well as before each function. The goods and supplier ids can
    // therefore change between rows and are never kept across them.
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        mBox = addGoods(QStringLiteral("阿莫西林胶囊(盒)"), QStringLiteral("amxlh"), 25, 10);
        mTablet = addGoods(QStringLiteral("阿莫西林胶囊(粒)"), QStringLiteral("amxll"), 2.5, 0);
        // The supplier's id goes into the source row's F_ksid. It is expected back unchanged on
        // the new row and on the target ledger row.
        mSupplier = addClient(QStringLiteral("广药"), QStringLiteral("gy"));
    }
    // Deleting the database after every row lets the next init start from an empty shop.
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // The expected values follow from packs, price and rate. For "one pack": 1 pack × rate 10 = 10
    // units, unit price 25 / 10 = "2.5", and both ledger rows carry 1 × 25 = 25.
    void split_data()
    {
        QTest::addColumn<double>("price");     // the source row's purchase price
        QTest::addColumn<int>("packs");
        QTest::addColumn<bool>("several");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("target");   // "tablet", "box" (itself), "none", "gone" (deleted meanwhile)
        // Non-empty userText means the split must fail and leave every table as it was. "-" means
        // it fails with an empty userText.
        QTest::addColumn<QString>("userText"); // empty: split, "-": failed without a user message
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<QString>("targetKind");
        // Both ledger rows carry packs × source price, not units × unit price.
        QTest::addColumn<double>("money");     // both ledger rows

        QTest::newRow("one pack") << 25.0 << 1 << false << 10.0 << "tablet" << "" << "2.5" << "主拆零" << "拆零" << 25.0;
        // Ticking several changes only the two ledger kinds. The unticked row with the same
        // numbers keeps 主拆零 and 拆零. Money is 3 × 25 = 75 in both.
        QTest::newRow("three packs ticked") << 25.0 << 3 << true << 10.0 << "tablet" << "" << "2.5" << "主拆" << "从拆" << 75.0;
        QTest::newRow("three packs unticked") << 25.0 << 3 << false << 10.0 << "tablet" << "" << "2.5" << "主拆零" << "拆零" << 75.0;
        // 10 / 3 gives the 15-significant-digit text "3.33333333333333". Money stays 1 × 10 = 10,
        // not 3 × that text.
        QTest::newRow("uneven unit price") << 10.0 << 1 << false << 3.0 << "tablet" << "" << "3.33333333333333" << "主拆零" << "拆零" << 10.0;
        // 11 packs against a source row that holds only 10.
        QTest::newRow("more packs than the row") << 25.0 << 11 << true << 10.0 << "tablet" << PackSplit::MoreThanBatch << "2.5" << "" << "" << 0.0;
        QTest::newRow("no packs") << 25.0 << 0 << false << 10.0 << "tablet" << PackSplit::NoPacks << "2.5" << "" << "" << 0.0;
        QTest::newRow("no target") << 25.0 << 1 << false << 10.0 << "none" << PackSplit::NoTarget << "2.5" << "" << "" << 0.0;
        // Naming the source goods as its own target is refused with the same text as naming no
        // target at all.
        QTest::newRow("target is the source") << 25.0 << 1 << false << 10.0 << "box" << PackSplit::NoTarget << "2.5" << "" << "" << 0.0;
        // The fifth write (the target's total) fails: the first four are undone with it.
        QTest::newRow("target gone meanwhile") << 25.0 << 1 << false << 10.0 << "gone" << "-" << "2.5" << "" << "" << 0.0;
    }
    void split()
    {
        QFETCH(double, price);
        QFETCH(int, packs);
        QFETCH(bool, several);
        QFETCH(double, rate);
        QFETCH(QString, target);
        QFETCH(QString, userText);
        QFETCH(QString, unitPrice);
        QFETCH(QString, sourceKind);
        QFETCH(QString, targetKind);
        QFETCH(double, money);

        // The source row holds 10 packs worth price × 10. Its location, batch B7, expiry,
        // supplier, entry date and proof number are all expected again on the new row.
        mRow = scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_money, F_goodsproofno, F_enddate,"
                                     " F_ksid, F_jrdate, F_proofno) VALUES (?, '前台', 10, ?, ?, 'B7', '2028-01-31', ?, '2026-02-01',"
                                     " 'JH0000009') RETURNING F_id"),
                      {mBox, price, price * 10, mSupplier}).toLongLong();
        // The unit price text is checked on its own first. The same text then goes into the
        // request, so the new row's price can be compared as text later.
        QCOMPARE(PackSplit::unitPriceText(price, rate), unitPrice);

        PackSplit::Request rq;
        rq.sourceGoods = mBox;
        // Both "tablet" and "gone" name mTablet. "gone" deletes that goods only afterwards.
        rq.targetGoods = target == QLatin1String("box") ? mBox : target == QLatin1String("none") ? 0 : mTablet;
        rq.stockId = mRow;
        rq.packs = packs;
        rq.several = several;
        rq.rate = rate;
        rq.unitPrice = unitPrice;
        rq.date = QStringLiteral("2026-12-12");
        rq.user = QStringLiteral("admin");
        // The target is deleted after the request has named it, so the split gets as far as
        // writing before it meets the missing goods.
        if (target == QLatin1String("gone"))
            exec(QStringLiteral("DELETE FROM goods WHERE F_spid = ?"), {mTablet});
        // The snapshot is taken after the deletion, so the deletion itself does not count as a
        // change.
        const QString before = snapshot();

        const PackSplit::Result r = PackSplit::split(rq);
        // Every failure path, including the one that fails after four writes, must leave the
        // snapshot identical.
        if (!userText.isEmpty()) {
            QVERIFY(!r.ok);
            QCOMPARE(r.userText, userText == QLatin1String("-") ? QString() : userText);
            QCOMPARE(snapshot(), before);
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.reason));
        // For example, 3 packs × rate 10 gives 30 units on the new row and in the target ledger
        // row.
        const double units = rate * packs;
        // The source row keeps its packs minus those split. For 3 packs that is 10 − 3 = 7.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow}).toDouble(), 10.0 - packs);
        QSqlQuery made = run(QStringLiteral("SELECT F_spid, F_qty, F_price, F_money, F_storeloc, F_goodsproofno, F_enddate, F_ksid,"
                                            " F_jrdate, F_proofno, F_hjh FROM singprof WHERE F_id = ?"), {r.newStockId});
        QVERIFY(made.next());
        QCOMPARE(made.value(0).toLongLong(), mTablet);
        QCOMPARE(made.value(1).toDouble(), units);
        // The price is compared as a 15-significant-digit text with unitPrice, so 3.33333333333333
        // must match exactly and not within a floating tolerance.
        QCOMPARE(QString::number(made.value(2).toDouble(), 'g', 15), unitPrice);
        // For "uneven unit price" this stays 10, although 3 units × 3.33333333333333 would give
        // 9.99999999999999.
        QCOMPARE(made.value(3).toDouble(), money);
        QCOMPARE(made.value(4).toString(), QStringLiteral("前台"));
        QCOMPARE(made.value(5).toString(), QStringLiteral("B7"));
        QCOMPARE(made.value(6).toString(), QStringLiteral("2028-01-31"));
        QCOMPARE(made.value(7).toLongLong(), mSupplier);
        QCOMPARE(made.value(8).toString(), QStringLiteral("2026-02-01"));
        QCOMPARE(made.value(9).toString(), QStringLiteral("JH0000009"));
        QCOMPARE(made.value(10).toString(), QString());

        // Exactly one source ledger row of the expected kind. Its quantity is in packs, F_remark
        // holds the unit count as text, clr holds the user, f_clspid holds the target goods and
        // F_kcid holds the source row.
        QSqlQuery src = run(QStringLiteral("SELECT f_proofno, F_spid, F_qty, F_money, F_kcid, F_remark, clr, f_clspid, F_date, F_storeloc"
                                           " FROM storeacnt WHERE F_iostyle = ?"), {sourceKind});
        QVERIFY(src.next());
        QCOMPARE(src.value(0).toString(), QStringLiteral("JH0000009"));
        QCOMPARE(src.value(1).toLongLong(), mBox);
        QCOMPARE(src.value(2).toDouble(), double(packs));
        QCOMPARE(src.value(3).toDouble(), money);
        QCOMPARE(src.value(4).toLongLong(), mRow);
        QCOMPARE(src.value(5).toString(), QString::number(units));
        QCOMPARE(src.value(6).toString(), QStringLiteral("admin"));
        QCOMPARE(src.value(7).toLongLong(), mTablet);
        QCOMPARE(src.value(8).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(src.value(9).toString(), QStringLiteral("前台"));
        QVERIFY(!src.next());
        // Exactly one target ledger row. Its quantity is in units, F_kcid is the new row and
        // f_clspid points back at the source goods.
        QSqlQuery tgt = run(QStringLiteral("SELECT f_proofno, F_spid, F_qty, F_money, F_kcid, f_clspid, F_ksid, f_goodsproofno"
                                           " FROM storeacnt WHERE F_iostyle = ?"), {targetKind});
        QVERIFY(tgt.next());
        QCOMPARE(tgt.value(0).toString(), QStringLiteral("JH0000009"));
        QCOMPARE(tgt.value(1).toLongLong(), mTablet);
        QCOMPARE(tgt.value(2).toDouble(), units);
        QCOMPARE(tgt.value(3).toDouble(), money);
        QCOMPARE(tgt.value(4).toLongLong(), r.newStockId);
        QCOMPARE(tgt.value(5).toLongLong(), mBox);
        QCOMPARE(tgt.value(6).toLongLong(), mSupplier);
        QCOMPARE(tgt.value(7).toString(), QStringLiteral("B7"));
        QVERIFY(!tgt.next());

        // Each goods' total is the sum of its rows.
        for (qint64 g : {mBox, mTablet})
            QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {g}).toDouble(),
                     scalar(QStringLiteral("SELECT COALESCE(SUM(F_qty), 0) FROM singprof WHERE F_spid = ?"), {g}).toDouble());
    }

    // Lookups offer goods items only; the source lookup counts goods with stock.
    void lookups()
    {
        // Adds a row with bz 1 whose simple name also matches "amxl". The counts below show that
        // neither lookup returns it.
        exec(QStringLiteral("INSERT INTO goods (bz, F_goodsno, F_goodsname, F_simplename) VALUES (1, '01', '西药', 'amxl')"));
        QCOMPARE(PackSplit::sourceGoods(QStringLiteral("amxl")).count, 1);
        QCOMPARE(PackSplit::sourceGoods(QStringLiteral("amxl")).id, mBox);
        // Both the box and the tablet match "amxl" as targets, while the source lookup above
        // returns only the box.
        QCOMPARE(PackSplit::targetGoods(QStringLiteral("amxl")).count, 2);
        // A search by the id as text finds exactly that goods, and the answer carries its unit.
        const PackSplit::GoodsAnswer one = PackSplit::targetGoods(QString::number(mTablet));
        QCOMPARE(one.count, 1);
        QCOMPARE(one.unit, QStringLiteral("盒"));
        // A text that matches nothing gives a count of 0.
        QCOMPARE(PackSplit::targetGoods(QStringLiteral("zzz")).count, 0);
    }
};

#include "packsplit_test.moc"

PHARMA_TEST(PackSplitTest, BothEngines)
