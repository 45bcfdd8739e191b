#include "shopfixture.h"
#include "saleinvariants.h"
#include "testdb.h"
#include "testregistry.h"
#include "tillprocess.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace shop;

namespace {

// The normal suite runs a small load; PHARMA_LOAD_FULL=1 runs the full one (docs/performance.md).
bool fullLoad()
{
    return qEnvironmentVariable("PHARMA_LOAD_FULL") == u"1";
}

QSet<QString> ticketNumbers(QSqlDatabase db)
{
    QSet<QString> numbers;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT F_proofno FROM lsproofs"));
    while (q.next())
        numbers << q.value(0).toString();
    return numbers;
}

} // namespace

// Several tills, each a process with its own connection, sell goods with little stock at the same
// moment while stock may not go negative.
class TillsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tillsSellingScarceStockAtOnce()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const bool full = fullLoad();
        const int tills = full ? 8 : 4;
        const int tickets = full ? 250 : 12;
        const int goodsCount = full ? 30 : 6;
        QVERIFY(addLocations(db));
        const qint64 supplier = addSupplier(db, QStringLiteral("广州医药公司"));
        QVERIFY(addMember(db, QStringLiteral("M001"), QStringLiteral("李会员"), 0));
        QStringList rows;
        for (int g = 0; g < goodsCount; ++g) {
            const qint64 goods = addGoods(db, QStringLiteral("测试药品%1").arg(g), 10 + g, 9 + g);
            QVERIFY(goods);
            // Two front rows per goods, a few units each (enough for about a third of the demand).
            for (const QString &loc : {QStringLiteral("前台"), QStringLiteral("前台二")}) {
                const qint64 row = addStock(db, goods, full ? 60 + g % 40 : 3 + g % 4, loc,
                                            QStringLiteral("2027-0%1-28").arg(1 + g % 9), supplier);
                QVERIFY(row);
                rows << QStringLiteral("%1:%2").arg(goods).arg(row);
            }
        }
        QVERIFY(setParameter(db, QStringLiteral("minusStores"), QStringLiteral("0")));

        std::vector<std::unique_ptr<TillProcess>> processes;
        QList<TillProcess *> all;
        for (int t = 0; t < tills; ++t) {
            processes.push_back(std::make_unique<TillProcess>(
                tdb, rows,
                QStringList{QStringLiteral("--tickets"), QString::number(tickets), QStringLiteral("--seed"),
                            QString::number(100 + t), QStringLiteral("--card"), QStringLiteral("M001"),
                            QStringLiteral("--name"), QStringLiteral("till%1").arg(t + 1), QStringLiteral("--wait-go")}));
            all << processes.back().get();
        }
        for (TillProcess *t : all) {
            QString error;
            QVERIFY2(t->start(&error), qPrintable(error));
        }
        // All connected first, so the tills really sell at the same time.
        for (TillProcess *t : all)
            QVERIFY2(t->waitReady(60000), qPrintable(t->errors()));
        for (TillProcess *t : all)
            t->go();
        const bool finished = TillProcess::finishAll(all, full ? 600000 : 120000);

        int ok = 0, refused = 0;
        QStringList failures;
        QSet<QString> saved;
        QList<double> okMicros, allMicros;
        for (TillProcess *t : all) {
            ok += t->ok();
            refused += t->refused();
            failures << t->failures();
            if (!t->errors().trimmed().isEmpty())
                failures << t->errors().trimmed();
            for (const QString &n : t->okNumbers())
                saved << n;
            okMicros << t->okMicros();
            allMicros << t->allMicros();
        }
        const LatencySummary okLat = summarize(okMicros), allLat = summarize(allMicros);
        qInfo("%d tills x %d tickets: %d saved, %d refused; saved: median %.0f us, p99 %.0f us, max %.0f us; "
              "all saves: median %.0f us, p99 %.0f us",
              tills, tickets, ok, refused, okLat.median, okLat.p99, okLat.max, allLat.median, allLat.p99);
        // Every save either went through or was refused for want of stock: none failed for any
        // other reason (a lock that was not waited for, a deadlock).
        QVERIFY2(finished, qPrintable(failures.join(u'\n')));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(ok + refused, tills * tickets);
        QVERIFY(ok > 0);
        QVERIFY(refused > 0); // the demand exceeds the stock
        // The tickets in the database are exactly those the tills saved.
        QCOMPARE(saved.size(), ok);
        QCOMPARE(ticketNumbers(db), saved);

        SaleInvariants::Options o;
        o.memberStartPoints = 0;
        const QStringList problems = SaleInvariants::problems(db, o);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

#include "tills_test.moc"
PHARMA_TEST(TillsTest, BothEngines)
