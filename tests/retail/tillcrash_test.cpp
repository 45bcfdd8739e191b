#include "shopfixture.h"
#include "saleinvariants.h"
#include "testdb.h"
#include "testregistry.h"
#include "tillprocess.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace shop;

// A till saving tickets in a loop is killed (SIGKILL) at random moments, again and again. After
// every kill the database is sound and holds whole tickets only.
class TillCrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedTillLeavesWholeTicketsOnly()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        // PHARMA_LOAD_FULL=1 runs the full version (docs/performance.md).
        const int kills = qEnvironmentVariable("PHARMA_LOAD_FULL") == u"1" ? 50 : 5;
        QVERIFY(addLocations(db));
        const qint64 supplier = addSupplier(db, QStringLiteral("广州医药公司"));
        QVERIFY(addMember(db, QStringLiteral("M001"), QStringLiteral("李会员"), 0));
        QStringList rows;
        for (int g = 0; g < 5; ++g) {
            const qint64 goods = addGoods(db, QStringLiteral("测试药品%1").arg(g), 10 + g, 9 + g);
            const qint64 row = addStock(db, goods, 100000, QStringLiteral("前台"), QStringLiteral("2027-06-30"), supplier);
            QVERIFY(goods && row);
            rows << QStringLiteral("%1:%2").arg(goods).arg(row);
        }

        QRandomGenerator rng(4711);
        QSet<QString> reported; // tickets a till said were saved
        for (int k = 0; k < kills; ++k) {
            TillProcess till(tdb, rows,
                             {QStringLiteral("--tickets"), QStringLiteral("0"), QStringLiteral("--seed"),
                              QString::number(k + 1), QStringLiteral("--max-lines"), QStringLiteral("5"),
                              QStringLiteral("--card"), QStringLiteral("M001")});
            QString error;
            QVERIFY2(till.start(&error), qPrintable(error));
            // Let it get into its stride, then kill it somewhere inside or between saves.
            QVERIFY2(till.waitForSaves(1 + int(rng.bounded(3)), 60000), qPrintable(till.errors()));
            QThread::usleep(rng.bounded(20000));
            till.kill();
            QVERIFY2(till.failures().isEmpty(), qPrintable(till.failures().join(u'\n')));
            for (const QString &n : till.okNumbers())
                reported << n;

            if (!tdb.isPostgres()) {
                QSqlQuery check(db);
                QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")));
                QVERIFY(check.next());
                QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
            }
            SaleInvariants::Options o;
            o.memberStartPoints = 0;
            const QStringList problems = SaleInvariants::problems(db, o);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("after kill %1: ").arg(k + 1) + problems.join(u'\n')));
            // Everything a till reported saved is there; at most the ticket each kill interrupted
            // between its commit and its report is there unreported.
            QSet<QString> stored;
            QSqlQuery heads(db);
            QVERIFY(heads.exec(QStringLiteral("SELECT F_proofno FROM lsproofs")));
            while (heads.next())
                stored << heads.value(0).toString();
            QVERIFY(stored.contains(reported));
            QVERIFY(stored.size() <= reported.size() + k + 1);
        }
        QVERIFY(!reported.isEmpty());
        qInfo("%d kills, %d tickets reported saved, every check held after each kill", kills, int(reported.size()));
    }
};

#include "tillcrash_test.moc"
PHARMA_TEST(TillCrashTest, BothEngines)
