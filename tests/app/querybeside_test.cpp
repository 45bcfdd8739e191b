#include "progresscancel.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/services.h"
#include "app/dataset.h"
#include "platform/core/backgroundquery.h"
#include "platform/core/transaction.h"
#include "platform/prompt.h"
#include "refdata/core/goodssearch.h"
#include "retail/core/counterlookup.h"
#include "stock/core/stockposting.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <libpq-fe.h>

#include <functional>

using namespace shop;

namespace {

// Enough rows that reading them on the program's thread would stand it still; the rows also say
// which connection read them: PostgreSQL's session, SQLite's query_only (set on the
// connections that run 查询 beside the program).
constexpr int kRows = 200000;

QString largeResult()
{
    return TestDatabase::isPostgres()
               ? QStringLiteral("SELECT i AS n, pg_backend_pid() AS reader FROM generate_series(1, %1) AS i").arg(kRows)
               : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                "SELECT i AS n, (SELECT query_only FROM pragma_query_only) AS reader FROM s")
                     .arg(kRows);
}

// What `largeResult()` says of the program's own connection.
QVariant programReader()
{
    QSqlQuery q;
    const bool ok = q.exec(TestDatabase::isPostgres() ? QStringLiteral("SELECT pg_backend_pid()")
                                                      : QStringLiteral("SELECT query_only FROM pragma_query_only"))
                    && q.next();
    return ok ? q.value(0) : QVariant();
}

// PostgreSQL: what libpq says of the program's session; SQLite: nothing to say.
PGTransactionStatusType sessionStatus()
{
    const QVariant h = QSqlDatabase::database().driver()->handle();
    if (!TestDatabase::isPostgres() || !h.isValid())
        return PQTRANS_IDLE;
    return PQtransactionStatus(*static_cast<PGconn *const *>(h.constData()));
}

struct Shop {
    qint64 goods = 0;
    qint64 stock = 0;
};

Shop makeShop()
{
    Shop s;
    addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
    s.goods = addGoods({QStringLiteral("阿莫西林"), QStringLiteral("amxl"), QStringLiteral("6901234567890"), 12.5, 11});
    s.stock = addStock(s.goods, QStringLiteral("前台"), 50, QStringLiteral("2026-03-01"));
    return s;
}

} // namespace

// A 查询 runs beside the program whatever statement the program ran last: the statements it
// keeps prepared leave nothing behind that would send the rows to its own thread. Where the
// rows must be read on the program's own connection, they are read in slices with 取消.
class QueryBesideTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aQueryAfterAKeptStatementRunsBeside_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::newRow("goods search finding nothing") << QStringLiteral("search");
        QTest::newRow("counter lookup") << QStringLiteral("counter");
        QTest::newRow("number drawn") << QStringLiteral("number");
        QTest::newRow("stock posting") << QStringLiteral("posting");
    }

    void aQueryAfterAKeptStatementRunsBeside()
    {
        QFETCH(QString, kept);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        // Each kept statement twice: the second run is the one a user's next step follows.
        for (int i = 0; i < 2; ++i) {
            if (kept == u"search") {
                const GoodsSearch search(GoodsSearch::GoodsItems | GoodsSearch::IdAlone | GoodsSearch::ShortCodeOnly);
                const GoodsSearch::Answer a = search.find(QStringLiteral("99999x"));
                QVERIFY(a.status.ok);
                QCOMPARE(a.count, 0);
            } else if (kept == u"counter") {
                bool found = false;
                QCOMPARE(CounterLookup(QStringLiteral("1")).goods(shop.goods, &found).name, QStringLiteral("阿莫西林"));
                QVERIFY(found);
            } else if (kept == u"number") {
                QVERIFY(!NextDocumentNumber(QStringLiteral("LSProof")).isEmpty());
            } else {
                Stock::LedgerRow ledger;
                ledger.proofNo = QStringLiteral("LS0000001");
                ledger.kind = Stock::Kind::Retail;
                ledger.qty = -1;
                ledger.date = QStringLiteral("2025-06-01");
                const Stock::StockResult r = Stock::StockService().moveRow(shop.stock, -1, ledger);
                QVERIFY2(r.ok, qPrintable(r.reason));
            }
        }
        QCOMPARE(sessionStatus(), PQTRANS_IDLE);
        QVERIFY(BackgroundQuery::usable(QSqlDatabase::database()));

        QWidget window;
        QTableView grid(&window);
        DataSet ds;
        ds.attach(&grid);
        QVERIFY2(ds.open(largeResult(), {}, QSqlDatabase::database(), DataSet::Fetch::AsShown), qPrintable(ds.lastError()));
        QVERIFY(ds.rowCount() > 0);
        QVERIFY(ds.value(0, QStringLiteral("reader")) != programReader());
        QVERIFY(ds.fetchAll());
        QCOMPARE(ds.rowCount(), kRows);
    }

    // Inside the program's transaction the rows are the program's to read, on its own
    // connection: they come in slices behind the progress, and 取消 stops the reading and
    // leaves the rows shown before.
    void rowsOfTheProgramsTransactionAreReadInSlices()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        ScriptedPrompt prompts;
        QWidget window;
        window.show();
        QTableView grid(&window);
        DataSet ds;
        ds.attach(&grid);
        QVERIFY(ds.open(QStringLiteral("SELECT 1 AS n")));

        Transaction t;
        QVERIFY(t.isActive());
        QVERIFY(!BackgroundQuery::usable(QSqlDatabase::database()));
        ProgressCancel cancel(QStringLiteral("正在读取数据"));
        cancel.start();
        // Rows that come one by one for longer than any quiet time (both engines hand a recursive
        // statement's rows over as they make them).
        QVERIFY(!ds.open(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 5000000) "
                                        "SELECT i AS n FROM s"),
                         {}, QSqlDatabase::database(), DataSet::Fetch::All));
        QVERIFY(cancel.pressed);
        QVERIFY(ds.wasCancelled());
        QCOMPARE(ds.lastError(), QString());
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.value(0, 0).toInt(), 1);
        t.rollback();
        QSqlQuery q;
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*) FROM goods")), qPrintable(q.lastError().text()));

        // Read through, they are all there.
        Transaction again;
        QVERIFY(ds.open(largeResult(), {}, QSqlDatabase::database(), DataSet::Fetch::All));
        QCOMPARE(ds.rowCount(), kRows);
        QCOMPARE(ds.value(0, QStringLiteral("reader")), programReader());
        QCOMPARE(prompts.texts(), QStringList());
    }
};

#include "querybeside_test.moc"
PHARMA_TEST(QueryBesideTest, BothEngines)
