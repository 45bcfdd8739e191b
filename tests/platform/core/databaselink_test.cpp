/*
 * Checks that a database connection survives the server ending its session: reads run again on a
 * new session, writes and transactions that may have reached the old session fail once and leave a
 * note, and a server that refuses connections leaves a note with its reason. Each test gets a
 * fresh TestDatabase with an empty linkt table in init, and cleanup drains any pending
 * DatabaseLink note before deleting it. The tests end the session with endOtherSessions, then
 * judge the outcome by query results, DatabaseLink::losses, DatabaseLink::takeNote and the
 * server's backend process id.
 */
#include "testdb.h"
#include "testregistry.h"

#include "platform/core/databaselink.h"
#include "platform/core/dialect.h"
#include "platform/core/readonlyquery.h"
#include "platform/core/statementcache.h"
#include "platform/core/transaction.h"
#include "sqlsteps.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// The note takeNote must return after a write or a transaction was lost with the old session; the
// tests compare against this exact text.
const QString kReconnected = QStringLiteral("数据库连接已断开，已重新连接，请再试一次");

// Returns the first column of the first row as an int, or -1 when the query fails or yields no
// row, so a count of 0 stays distinct from a failure.
int countOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// pg_backend_pid names the server process serving the session, so a different value after the loss
// shows a new session was opened; only PostgreSQL tests call it.
int backend(const QSqlDatabase &db)
{
    return countOf(db, QStringLiteral("SELECT pg_backend_pid()"));
}

// Prepares anew on each call, which makes this the "prepared after the loss" case in the write
// test.
bool insert(const QSqlDatabase &db, int v)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO linkt (v) VALUES (?)"));
    q.addBindValue(v);
    return q.exec();
}

} // namespace

// A workstation whose session the server ended (a restart, an administrator) carries on: reads
// run again on a new session, writes fail once and say so, nothing runs twice or half.
class DatabaseLinkTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    QSqlDatabase db() const { return mDb->db(); }

    void endSessions() { QVERIFY(mDb->endOtherSessions()); }

private Q_SLOTS:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        QVERIFY(execSql(QStringLiteral("CREATE TABLE linkt (v INTEGER)"), {}, db()));
    }
    void cleanup()
    {
        // Drains a note left by a test so the next test's first takeNote sees only its own.
        DatabaseLink::takeNote();
        delete mDb;
        mDb = nullptr;
    }

    void aReadRunsAgainOnTheNewSession_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("statement text") << "text";
        QTest::newRow("prepared before the loss") << "prepared";
        QTest::newRow("cached statement") << "cached";
        QTest::newRow("read-only query") << "readonly";
    }

    void aReadRunsAgainOnTheNewSession()
    {
        QFETCH(QString, how);
        if (!TestDatabase::isPostgres())
            QSKIP("the embedded database has no session to lose");
        QSqlDatabase db = this->db();
        QVERIFY(insert(db, 7));
        const QString sql = QStringLiteral("SELECT v FROM linkt WHERE v = ?");
        QSqlQuery prepared(db);
        QVERIFY(prepared.prepare(sql));
        auto read = [&]() -> int {
            if (how == u"text")
                return countOf(db, QStringLiteral("SELECT v FROM linkt"));
            if (how == u"prepared") {
                prepared.addBindValue(7);
                return prepared.exec() && prepared.next() ? prepared.value(0).toInt() : -1;
            }
            if (how == u"cached") {
                QSqlQuery &q = StatementCache::prepared(db, sql);
                q.addBindValue(7);
                const int v = q.exec() && q.next() ? q.value(0).toInt() : -1;
                // Ends the cached query's active result, so the next call can bind and run it
                // again.
                q.finish();
                return v;
            }
            int v = -1;
            const DbResult r = ReadOnlyQuery::run([&](QSqlDatabase ro) {
                QSqlQuery q(ro);
                if (!q.exec(QStringLiteral("SELECT v FROM linkt")) || !q.next())
                    return DbResult::failure(q.lastError());
                v = q.value(0).toInt();
                return DbResult::success();
            }, db);
            return r ? v : -1;
        };
        QCOMPARE(read(), 7);
        const int before = backend(db);
        // The counter must grow across endSessions, which proves the read below ran after a
        // noticed loss and not on an untouched session.
        const quint64 losses = DatabaseLink::losses();
        endSessions();

        QCOMPARE(read(), 7);
        // A read that runs again leaves no note; only writes and transactions do.
        QCOMPARE(DatabaseLink::takeNote(), QString());
        QVERIFY(DatabaseLink::losses() > losses);
        QVERIFY(backend(db) != before);
        // And again on the new session, without any further reopening.
        const quint64 after = DatabaseLink::losses();
        QCOMPARE(read(), 7);
        // An unchanged count shows the third read used the reopened session without another
        // reconnect.
        QCOMPARE(DatabaseLink::losses(), after);
    }

    // A write that had reached the old session may have happened there: it fails once and says
    // so. One prepared only after the loss never reached the server and runs, once.
    void aWriteFailsOnceAndIsNotRunAgain_data()
    {
        QTest::addColumn<QString>("how");
        // failsOnce marks writes whose statement existed on the old session and so must not be
        // sent again.
        QTest::addColumn<bool>("failsOnce");
        QTest::newRow("statement text") << "text" << true;
        QTest::newRow("prepared before the loss") << "before" << true;
        QTest::newRow("prepared after the loss") << "after" << false;
    }

    void aWriteFailsOnceAndIsNotRunAgain()
    {
        QFETCH(QString, how);
        QFETCH(bool, failsOnce);
        QSqlDatabase db = this->db();
        QSqlQuery before(db);
        QVERIFY(before.prepare(QStringLiteral("INSERT INTO linkt (v) VALUES (?)")));
        auto write = [&]() {
            if (how == u"text")
                return QSqlQuery(db).exec(QStringLiteral("INSERT INTO linkt (v) VALUES (1)"));
            if (how == u"before") {
                before.addBindValue(1);
                return before.exec();
            }
            return insert(db, 1);
        };
        // The embedded engine has no session to end, so there only the plain write below runs, and
        // the count is 1.
        if (TestDatabase::isPostgres()) {
            endSessions();
            QCOMPARE(!write(), failsOnce);
            QCOMPARE(DatabaseLink::takeNote(), failsOnce ? kReconnected : QString());
            // A count of 0 shows the failed write was not repeated on the new session; for the
            // write prepared after the loss the count is 1 and the test stops here.
            QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM linkt")), failsOnce ? 0 : 1);
            if (!failsOnce)
                return;
        }
        // Pressed again it runs, once.
        QVERIFY(write());
        QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM linkt")), 1);
        // A failure of the database's own is reported as it is, on either engine.
        QVERIFY(!QSqlQuery(db).exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)")));
        QCOMPARE(DatabaseLink::takeNote(), QString());
    }

    void aTransactionLostHalfwayRunsNothingOfItOnTheNewSession()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("the embedded database has no session to lose");
        QSqlDatabase db = this->db();
        {
            Transaction tx(db);
            QVERIFY(tx.isActive());
            QVERIFY(insert(db, 1));
            endSessions();
            // Inside the transaction the insert of 1 was lost with the session, so later
            // statements fail rather than run on a new one.
            QVERIFY(!insert(db, 2));
            // Not even a read of it runs elsewhere, and nothing is said until the transaction ends.
            QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM linkt")), -1);
            QVERIFY(!insert(db, 3));
            QCOMPARE(DatabaseLink::takeNote(), QString());
            QVERIFY(!tx.commit());
        }
        // Once the Transaction leaves scope the note appears, and a count of 0 shows the insert of
        // 1 did not survive.
        QCOMPARE(DatabaseLink::takeNote(), kReconnected);
        QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM linkt")), 0);
        {
            Transaction tx(db);
            QVERIFY(insert(db, 4));
            QVERIFY(tx.commit());
        }
        // A sum of 4 shows the new transaction works and holds only its own row.
        QCOMPARE(countOf(db, QStringLiteral("SELECT sum(v) FROM linkt")), 4);
    }

    void aServerThatStaysAwaySaysWhy()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("the embedded database has no server");
        QSqlDatabase db = this->db();
        // Switching ALLOW_CONNECTIONS to false lets endSessions end the session while the server
        // turns down any new one.
        const QString sql = QStringLiteral("ALTER DATABASE ") + Dialect::quoteIdentifier(mDb->settings().database)
                          + QStringLiteral(" ALLOW_CONNECTIONS ");
        auto allow = [&](bool yes) {
            // The statement runs on the connection handed to the callback, not on db, whose
            // session is ended.
            return TestDatabase::onServer([&](const QSqlDatabase &admin) {
                return execSql(sql + (yes ? QStringLiteral("true") : QStringLiteral("false")), {}, admin);
            });
        };
        QVERIFY(allow(false));
        endSessions();
        QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM linkt")), -1);
        QVERIFY(DatabaseLink::takeNote().startsWith(QStringLiteral("无法连接数据库：")));
        QVERIFY(!insert(db, 1));
        const QString note = DatabaseLink::takeNote();
        // The prefix is 8 characters, so a size above 9 needs at least two more characters
        // carrying the reason.
        QVERIFY2(note.startsWith(QStringLiteral("无法连接数据库：")) && note.size() > 9, qPrintable(note));
        // Back again: the next step opens it without being asked.
        QVERIFY(allow(true));
        // With connections allowed again, the insert opens a session by itself, and the count of 1
        // plus an empty note show it ran once and cleanly.
        QVERIFY(insert(db, 1));
        QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM linkt")), 1);
        QCOMPARE(DatabaseLink::takeNote(), QString());
    }
};

#include "databaselink_test.moc"
PHARMA_TEST(DatabaseLinkTest, BothEngines)
