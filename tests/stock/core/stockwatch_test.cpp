/*
 * Tests the stock-limit and slow-mover queries against a test database. Each case seeds goods,
 * stock rows and acceptance lines, then builds the query's text and bound values and runs it. The
 * result is compared, as sorted goods names or formatted figures, with the expected list. The
 * date-cutoff helper is checked on its own, and the supplier lookup is checked against suppliers
 * and a non-supplier client.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/services.h"
#include "refdata/core/partners.h"
#include "stock/core/stockwatch.h"

#include <QDate>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>

using namespace docfixture;

namespace {

// Runs a built query with its bound values and collects one field per row. Sorting makes the
// comparison independent of the order the query returns rows in, and a query with no rows gives an
// empty list.
QStringList names(const PickQuery &q, const QString &field = QStringLiteral("f_goodsname"))
{
    QSqlQuery r = run(q.text, q.values);
    QStringList out;
    while (r.next())
        out << r.record().value(field).toString();
    out.sort();
    return out;
}

} // namespace

// The stock-limit and slow-mover queries.
class StockWatchTest : public QObject
{
    Q_OBJECT
private slots:
    void limits_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("hideZero");
        QTest::addColumn<QStringList>("listed");
        // Every goods row gets the same value for both limits, so "below" needs stock under it. A
        // (5 < 10) and C (-1 < 0) qualify, B (10 = 10) does not, and F with no limits never
        // appears. Hiding zero limits drops C.
        QTest::newRow("below") << int(StockLimits::Side::Below) << false << QStringList{"A", "C"};
        QTest::newRow("below, zero limits hidden") << int(StockLimits::Side::Below) << true << QStringList{"A"};
        // Above mirrors this: D (20 > 15) and E (3 > 0) are listed, and hiding zero limits drops
        // E.
        QTest::newRow("above") << int(StockLimits::Side::Above) << false << QStringList{"D", "E"};
        QTest::newRow("above, zero limits hidden") << int(StockLimits::Side::Above) << true << QStringList{"D"};
    }
    void limits()
    {
        QFETCH(int, side);
        QFETCH(bool, hideZero);
        QFETCH(QStringList, listed);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // name, stock, both limits; F has no limits at all.
        for (const QVariantList &g : {QVariantList{"A", 5, 10}, QVariantList{"B", 10, 10}, QVariantList{"C", -1, 0},
                                      QVariantList{"D", 20, 15}, QVariantList{"E", 3, 0}, QVariantList{"F", 5, QVariant()}})
            exec(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_qty, f_lowqty, f_highqty) VALUES (3, ?, ?, ?, ?)"),
                 {g[0], g[1], g[2], g[2]});
        // The side travels through the data table as an int and is cast back to the enum here.
        QCOMPARE(names(StockLimits::query(StockLimits::Side(side), hideZero)), listed);
    }

    void cutoff()
    {
        // The day count is subtracted from the given date. Zero returns the date unchanged, and
        // text that is not a date gives an empty string rather than a date.
        QCOMPARE(SlowMovers::cutoffDate(QStringLiteral("2026-03-01"), 90), QStringLiteral("2025-12-01"));
        QCOMPARE(SlowMovers::cutoffDate(QStringLiteral("2026-03-01"), 0), QStringLiteral("2026-03-01"));
        QVERIFY(SlowMovers::cutoffDate(QStringLiteral("kein Datum"), 90).isEmpty());
    }

    void slowMovers_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("listed"); // "name received/gone" per row
        // With no filter only received and transfer are listed: young was received 89 days ago,
        // inside the 90-day window, and empty has no stock left. received shows its acceptance
        // quantity 10 and 6 gone (10 received, 4 left). transfer has no acceptance line, so both
        // of its figures are null and print as nothing.
        QTest::newRow("no filter") << QString() << QString() << QStringList{"received 10/6", "transfer /"};
        QTest::newRow("supplier") << QString() << QStringLiteral("S1") << QStringList{"received 10/6"};
        QTest::newRow("other supplier") << QString() << QStringLiteral("S2") << QStringList{"transfer /"};
        QTest::newRow("goods") << QStringLiteral("G2") << QString() << QStringList{"transfer /"};
        // A goods or supplier filter that is not a number yields no rows instead of matching
        // everything.
        QTest::newRow("goods not a number") << QStringLiteral("1' OR '1'='1") << QString() << QStringList();
        QTest::newRow("supplier not a number") << QString() << QStringLiteral("abc") << QStringList();
    }
    void slowMovers()
    {
        QFETCH(QString, goods);
        QFETCH(QString, supplier);
        QFETCH(QStringList, listed);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // Stock dates are made relative to the server's date, the same date the cutoff is computed
        // from, so the 89/90-day boundary holds on whatever day the test runs.
        const QDate today = QDate::fromString(ServerDateText(), QStringLiteral("yyyy-MM-dd"));
        QVERIFY(today.isValid());
        auto day = [&](int back) { return today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")); };
        const qint64 s1 = addClient(QStringLiteral("供应一"), QStringLiteral("g1"));
        const qint64 s2 = addClient(QStringLiteral("供应二"), QStringLiteral("g2"));
        const qint64 received = addGoods(QStringLiteral("received"), QStringLiteral("r"), 1);
        const qint64 transfer = addGoods(QStringLiteral("transfer"), QStringLiteral("t"), 1);
        const qint64 young = addGoods(QStringLiteral("young"), QStringLiteral("y"), 1);
        const qint64 empty = addGoods(QStringLiteral("empty"), QStringLiteral("e"), 1);
        auto stockRow = [&](qint64 g, double qty, const QString &date, qint64 ks, const QString &proof) {
            return scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_jrdate, F_ksid, F_proofno) "
                                         "VALUES (?, '01', ?, 2, ?, ?, ?) RETURNING F_id"),
                          {g, qty, date, ks, proof}).toLongLong();
        };
        // 4 left of an acceptance line of 10, received exactly 90 days ago.
        const qint64 row = stockRow(received, 4, day(90), s1, QStringLiteral("YS1"));
        // The acceptance line is tied to the stock row through F_kcid and supplies the 10 shown as
        // received.
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_kcid) VALUES ('YS1', 1, ?, 10, ?)"),
             {received, row});
        // The same acceptance's other line does not belong to this row.
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_kcid) VALUES ('YS1', 2, ?, 7, ?)"),
             {received, row + 1000});
        // Older than the cutoff, but with no acceptance line to report.
        stockRow(transfer, 3, day(120), s2, QStringLiteral("DB1"));
        stockRow(young, 5, day(89), s1, QStringLiteral("YS2"));
        // Old enough to be listed, but with no stock, so it never appears.
        stockRow(empty, 0, day(200), s1, QStringLiteral("YS3"));

        // Row ids exist only after seeding, so the data table names them by tokens that are
        // swapped for the real ids here. Any other text, including the non-numeric cases, passes
        // through unchanged.
        auto resolve = [&](const QString &t) {
            return t == QStringLiteral("S1") ? QString::number(s1)
                 : t == QStringLiteral("S2") ? QString::number(s2)
                 : t == QStringLiteral("G2") ? QString::number(transfer) : t;
        };
        const PickQuery q = SlowMovers::query(SlowMovers::cutoffDate(ServerDateText(), 90), resolve(goods), resolve(supplier));
        QSqlQuery r = run(q.text, q.values);
        QVERIFY2(r.isActive(), qPrintable(r.lastError().text()));
        QStringList got;
        while (r.next()) {
            const QSqlRecord rec = r.record();
            auto num = [&](const char *f) {
                const QVariant v = rec.value(QString::fromLatin1(f));
                // A null column prints as an empty string, so a row without an acceptance reads
                // "name /". QString::number prints 10 rather than 10.0.
                return v.isNull() ? QString() : QString::number(v.toDouble());
            };
            got << rec.value(QStringLiteral("f_goodsname")).toString() + u' ' + num("f_qty_1") + u'/' + num("xl");
        }
        got.sort();
        QCOMPARE(got, listed);
    }

    // The lookup offers suppliers only (F_clientno '01').
    void supplierLookup()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const qint64 s = scalar(QStringLiteral("INSERT INTO client (F_clientno, F_clientname, F_simplename) "
                                               "VALUES ('01', '华北药业', 'hbyy') RETURNING F_ksid")).toLongLong();
        exec(QStringLiteral("INSERT INTO client (F_clientno, F_clientname, F_simplename) VALUES ('02', '华北医院', 'hbyy2')"));
        exec(QStringLiteral("INSERT INTO client (F_clientno, F_clientname, F_simplename) VALUES ('01', '华南药业', 'hnyy')"));
        using Partners::Filter;
        const Partners::Lookup a = Partners::lookup(QStringLiteral("hb"), Filter::Suppliers, Partners::Columns::Short);
        // Only the first client, a supplier with code 01, matches hb. The 02 client with a similar
        // short name is left out.
        QCOMPARE(a.count, 1);
        QCOMPARE(a.id, s);
        QCOMPARE(a.name, QStringLiteral("华北药业"));
        // The supplier's id given as text also finds it.
        QCOMPARE(Partners::lookup(QString::number(s), Filter::Suppliers, Partners::Columns::Short).count, 1);
        // yy is not at the start of either supplier's short name, yet both are found, so the
        // lookup matches inside the name.
        QCOMPARE(Partners::lookup(QStringLiteral("yy"), Filter::Suppliers, Partners::Columns::Short).count, 2);
        // hbyy2 belongs to the client with code 02, so the supplier filter finds nothing.
        QCOMPARE(Partners::lookup(QStringLiteral("hbyy2"), Filter::Suppliers, Partners::Columns::Short).count, 0);
        // A percent sign is not treated as a wildcard that would match every supplier.
        QCOMPARE(Partners::lookup(QStringLiteral("%"), Filter::Suppliers, Partners::Columns::Short).count, 0);
    }
};

#include "stockwatch_test.moc"

PHARMA_TEST(StockWatchTest, BothEngines)
