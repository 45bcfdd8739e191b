/*
 * Checks that StatementCache hands back one prepared query for each connection and SQL text, and
 * that this query can be reused. The helper `keys` runs the cached SELECT with a new bound value
 * and reads some or all of its rows. The first test reuses the statement on one connection after
 * reading only part of a result. The second test reuses it after the connection is replaced under
 * the same name, and after it is closed and reopened.
 */
#include "testdb.h"
#include "testregistry.h"

#include "platform/core/migrations.h"
#include "platform/core/statementcache.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

namespace {

// The one placeholder is bound by position in `keys`; ordering by name makes the expected lists
// comparable as lists.
const QString kSelect = QStringLiteral("SELECT f_proofname FROM sysid WHERE f_curvalue >= ? ORDER BY f_proofname");

QStringList keys(const QSqlDatabase &db, int from, int readAtMost = 1000)
{
    QSqlQuery &q = StatementCache::prepared(db, kSelect);
    q.addBindValue(from);
    QStringList out;
    // A failed run gives {"error"} rather than an empty list, so it cannot pass for the empty
    // result expected at `keys(db, 6)`.
    if (!q.exec())
        return {QStringLiteral("error")};
    // Stopping at `readAtMost` leaves the rest of the result unread on the cached query, which the
    // partial read in the first test relies on.
    while (out.size() < readAtMost && q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class StatementCacheTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aStatementIsPreparedOnceAndRunsWithNewValues()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        QSqlQuery *first = &StatementCache::prepared(db, kSelect);
        // Equal addresses show the second call returned the cached object instead of preparing a
        // new one.
        QCOMPARE(&StatementCache::prepared(db, kSelect), first);
        QSqlQuery set(db);
        QVERIFY(set.exec(QStringLiteral("UPDATE sysid SET f_curvalue = 5 WHERE f_proofname IN ('cf', 'clyp')")));
        // A run read only partly leaves nothing behind for the next one.
        QCOMPARE(keys(db, 1, 1).size(), 1);
        QCOMPARE(keys(db, 5), (QStringList{QStringLiteral("cf"), QStringLiteral("clyp")}));
        // With the highest value at 5, a bound 6 matches no row.
        QCOMPARE(keys(db, 6), QStringList());
        QCOMPARE(keys(db, 1).size(), 16);
    }

    void aReopenedConnectionPreparesAgain()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QCOMPARE(keys(tdb.db(), 1).size(), 16);
        // The same connection name on a new connection: the old statements belong to the old one.
        QString error;
        QVERIFY2(tdb.openAnother(QString(), &error), qPrintable(error));
        QCOMPARE(keys(tdb.db(), 1).size(), 16);
        // Closed and opened again behind the cache's back.
        QSqlDatabase db = tdb.db();
        // The same handle is closed and reopened, so the cache's next lookup sees a connection it
        // did not prepare on.
        db.close();
        QVERIFY(db.open());
        QCOMPARE(keys(db, 1).size(), 16);
    }
};

#include "statementcache_test.moc"
PHARMA_TEST(StatementCacheTest, BothEngines)
