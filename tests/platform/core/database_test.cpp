/*
 * Checks the database layer on a real test database: the system rows a new database is seeded
 * with, that a second open or two threads creating the same database at once apply each shipped
 * migration only once, that setup succeeds for a role that may not add extensions, that odd
 * database names work, how nested Transaction guards commit or roll back, the Dialect helpers for
 * case-insensitive keys and server dates, and how a migration script splits into statements per
 * engine. Each extra connection is closed inside an inner scope before its name is removed.
 */
#include "sqlsteps.h"
#include "testdb.h"
#include "testregistry.h"

#include "platform/core/dialect.h"
#include "platform/core/migrations.h"
#include "platform/core/transaction.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace {

// Reads the first column of the first row as an integer; a failed query or an empty result gives
// -1, which never equals a real count.
int count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

class DatabaseTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh database holds 16 sysid counters, the three named settings, some pay styles and bc
    // rows, client style 01, and no lspara rows.
    void newDatabaseHasEverySystemRow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM sysid")), 16);
        // Numbers are read back by their first two letters, so these prefixes are fixed.
        const QList<QPair<QString, QString>> fixed = {{"LSProof", "LS"}, {"LSyd", "yls"}, {"buyspproof", "GJ"},
                                                      {"BuyProof", "JH"}, {"BuyBack", "JT"}, {"BuyBJProof", "JB"},
                                                      {"BuyPay", "JJ"}};
        for (const auto &[key, prefix] : fixed) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT f_prev, f_curvalue FROM sysid WHERE f_proofname = ?"));
            q.addBindValue(key.toLower()); // keys compare without regard to case
            QVERIFY(q.exec());
            QVERIFY2(q.next(), qPrintable(key));
            QCOMPARE(q.value(0).toString(), prefix);
            // Every counter starts at 1.
            QCOMPARE(q.value(1).toInt(), 1);
        }
        // As many distinct prefixes as rows means no two of the 16 counters share a prefix.
        QCOMPARE(count(db, QStringLiteral("SELECT count(DISTINCT f_prev) FROM sysid")), 16);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM syspara WHERE F_name IN ('checkinout','aage','minusStores')")), 3);
        QVERIFY(count(db, QStringLiteral("SELECT count(*) FROM paystyle")) > 0);
        QVERIFY(count(db, QStringLiteral("SELECT count(*) FROM bc")) > 0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM clientstyle WHERE F_ClientNo = '01'")), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM lspara")), 0);
    }

    // Opening an already set-up database under another connection name must apply no migration and
    // seed no row again.
    void secondOpenChangesNothing()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const QList<int> before = Migrations::applied(tdb.db());
        QVERIFY(!before.isEmpty());
        QString error;
        QVERIFY2(tdb.openAnother(QStringLiteral("second"), &error), qPrintable(error));
        {
            QSqlDatabase second = QSqlDatabase::database(QStringLiteral("second"));
            QCOMPARE(Migrations::applied(second), before);
            QCOMPARE(count(second, QStringLiteral("SELECT count(*) FROM sysid")), 16);
            second.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second"));
    }

    // Both threads race to create the same new database, each through its own connector and
    // connection name; `ok` is atomic and `errors` is guarded by the mutex because both threads
    // write them.
    void twoWorkstationsCreatingAtOnceCreateOnce()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // A database that does not exist yet, opened by two threads at the same moment.
        const QString name = tdb.settings().database + QStringLiteral("x");
        const ConnectionSettings settings = TestDatabase::settingsFor(name);
        std::atomic<int> ok{0};
        QStringList errors;
        QMutex mutex;
        auto worker = [&](int i) {
            const QString conn = QStringLiteral("ws%1").arg(i);
            DatabaseConnector connector(tdb.baseDir() + QStringLiteral("/data"), Migrations::shipped());
            QString error;
            if (connector.open(settings, conn, &error))
                ++ok;
            else {
                QMutexLocker lock(&mutex);
                errors << error;
            }
            {
                // Passing false fetches the handle without opening it, so a connection is closed
                // and removed whether or not open succeeded.
                QSqlDatabase db = QSqlDatabase::database(conn, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(conn);
        };
        QThread *a = QThread::create(worker, 1);
        QThread *b = QThread::create(worker, 2);
        a->start();
        b->start();
        a->wait();
        b->wait();
        delete a;
        delete b;
        QVERIFY2(ok == 2, qPrintable(errors.join(u'\n')));
        QString error;
        DatabaseConnector connector(tdb.baseDir() + QStringLiteral("/data"), Migrations::shipped());
        QVERIFY2(connector.open(settings, QStringLiteral("check"), &error), qPrintable(error));
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("check"));
            QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM sysid")), 16);
            // One schema_migrations row per shipped script proves that the race ran no script
            // twice.
            QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM schema_migrations")),
                     int(Migrations::shipped().size()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        if (TestDatabase::isPostgres())
            TestDatabase::dropPostgresDatabase(name);
    }

    // A shop's user may be allowed its own tables but not to add extensions: the database is set
    // up all the same, without the trigram indexes (the searches then read the rows instead).
    void setUpWithoutTheTrigramExtension()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("an extension of the server");
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const QString name = tdb.settings().database + QStringLiteral("_noext");
        const QString role = QStringLiteral("noext_%1").arg(QCoreApplication::applicationPid());
        const QString quoted = Dialect::quoteIdentifier(role);
        const QString data = tdb.baseDir() + QStringLiteral("/data");
        const auto close = [](const QString &conn) {
            {
                QSqlDatabase db = QSqlDatabase::database(conn, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(conn);
        };
        // The guard runs even when a QVERIFY returns early; connections are closed before their
        // database is dropped, and the role is dropped last.
        const auto cleanUp = qScopeGuard([&] {
            close(QStringLiteral("noext"));
            close(QStringLiteral("noext-admin"));
            TestDatabase::dropPostgresDatabase(name);
            TestDatabase::onServer([&](const QSqlDatabase &admin) {
                return execSql(QStringLiteral("DROP ROLE IF EXISTS ") + quoted, {}, admin);
            });
        });
        // The server's superuser makes the database with citext only, and a role that may
        // create tables in it but owns nothing else.
        QString error;
        // A connector given only a version-0 script creates the database with citext; the @pg
        // prefix keeps that statement for PostgreSQL.
        DatabaseConnector setUp(data, {Migrations::Script{0, QStringLiteral("citext"),
                                                          QStringLiteral("@pg CREATE EXTENSION IF NOT EXISTS citext;")}});
        QVERIFY2(setUp.open(TestDatabase::settingsFor(name), QStringLiteral("noext-admin"), &error), qPrintable(error));
        const QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("noext-admin"));
        QVERIFY(execSql(QStringLiteral("DROP ROLE IF EXISTS ") + quoted, {}, admin));
        QVERIFY(execSql(QStringLiteral("CREATE ROLE ") + quoted + QStringLiteral(" LOGIN NOSUPERUSER NOCREATEDB"), {}, admin));
        QVERIFY(execSql(QStringLiteral("GRANT CREATE ON SCHEMA public TO ") + quoted, {}, admin));
        // The role needs rights on schema_migrations to record the versions it applies.
        QVERIFY(execSql(QStringLiteral("GRANT ALL ON schema_migrations TO ") + quoted, {}, admin));

        ConnectionSettings asRole = TestDatabase::settingsFor(name);
        asRole.user = role;
        DatabaseConnector connector(data, Migrations::shipped());
        QVERIFY2(connector.open(asRole, QStringLiteral("noext"), &error), qPrintable(error));
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("noext"));
        // version > 0 leaves out the admin's version-0 script, so the count must equal the number
        // of shipped scripts, meaning every one was applied by the limited role.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM schema_migrations WHERE version > 0")),
                 int(Migrations::shipped().size()));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname LIKE '%trgm'")), 0);
    }

    // Each suffix is appended to the test database's name: quotes, a blank, non-ASCII text and SQL
    // text must all reach the server as one name.
    void oddDatabaseNamesWork_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("quote") << QStringLiteral("it's");
        QTest::newRow("double quote") << QStringLiteral("a\"b");
        QTest::newRow("blank") << QStringLiteral("two words");
        QTest::newRow("chinese") << QStringLiteral("药店");
        QTest::newRow("sql") << QStringLiteral("x; drop table sysid; --");
    }
    void oddDatabaseNamesWork()
    {
        QFETCH(QString, suffix);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const QString name = tdb.settings().database + suffix;
        DatabaseConnector connector(tdb.baseDir() + QStringLiteral("/data"), Migrations::shipped());
        QString error;
        QVERIFY2(connector.open(TestDatabase::settingsFor(name), QStringLiteral("odd"), &error), qPrintable(error));
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("odd"));
            QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM sysid")), 16);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("odd"));
        if (TestDatabase::isPostgres())
            TestDatabase::dropPostgresDatabase(name);
    }

    void transactionGuardCommitsOrRollsBack()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        QSqlQuery q(db);
        // The {{ID}} placeholder becomes the engine's id column type, so the RETURNING id in the
        // insert helper yields a generated positive key.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id {{ID}}, v INTEGER)").replace(
            QStringLiteral("{{ID}}"), Dialect(db).translateSchema(QStringLiteral("{{ID}}")))));
        auto insert = [&](int v) {
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?) RETURNING id"));
            ins.addBindValue(v);
            return ins.exec() && ins.next() && ins.value(0).toInt() > 0;
        };
        {
            Transaction tx(db);
            QVERIFY(tx.isActive());
            QVERIFY(insert(1));
        } // left without commit
        // A guard destroyed without commit rolls back, so the row with 1 is gone.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM t")), 0);
        {
            Transaction tx(db);
            QVERIFY(insert(2));
            QVERIFY(tx.commit());
        }
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM t")), 1);
        {
            // An inner step that fails makes the whole caller's transaction fail.
            Transaction outer(db);
            QVERIFY(insert(3));
            {
                Transaction inner(db);
                // A second guard on a connection whose transaction is already open joins it
                // instead of starting one.
                QVERIFY(inner.isJoined());
                QVERIFY(insert(4));
            }
            // The inner guard ended without commit, so the outer commit fails and rows 3 and 4 are
            // both rolled back, leaving only row 2.
            QVERIFY(!outer.commit());
        }
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM t")), 1);
        {
            Transaction outer(db);
            {
                Transaction inner(db);
                QVERIFY(insert(5));
                QVERIFY(inner.commit());
            }
            // An inner commit does not end the joined transaction; only the outer commit does.
            QVERIFY(Transaction::isOpen(db));
            QVERIFY(outer.commit());
        }
        QVERIFY(!Transaction::isOpen(db));
        // Rows 2 and 5 remain.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM t")), 2);
    }

    // 'MINUSSTORES' finds the row seeded as minusStores, the date and time expressions come back
    // as yyyy-MM-dd and hh:mm:ss text, and ciEquals builds a condition with one bound value.
    void caseInsensitiveKeysAndServerDate()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const Dialect d(db);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM syspara WHERE F_name = 'MINUSSTORES'")), 1);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT ") + d.currentDateExpr() + QStringLiteral(", ") + d.currentTimeExpr()));
        QVERIFY(q.next());
        QVERIFY(QDate::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd")).isValid());
        QVERIFY(QTime::fromString(q.value(1).toString(), QStringLiteral("hh:mm:ss")).isValid());
        QSqlQuery ci(db);
        ci.prepare(QStringLiteral("SELECT count(*) FROM paystyle WHERE ") + d.ciEquals(QStringLiteral("F_paystyle")));
        ci.addBindValue(QStringLiteral("现金"));
        QVERIFY(ci.exec() && ci.next());
        QCOMPARE(ci.value(0).toInt(), 1);
    }

    // The comment line is dropped, a semicolon inside quotes does not split, @pg and @sqlite lines
    // survive only for their engine with the tag removed, {{CI}} becomes each engine's
    // case-insensitive text type, and the final semicolon is stripped while inner newlines stay.
    void scriptStatementsSplitPerEngine()
    {
        const QString sql = QStringLiteral("-- comment;\nCREATE TABLE a (x {{CI}});\n@pg CREATE EXTENSION citext;\n"
                                           "@sqlite PRAGMA x;\nINSERT INTO a VALUES ('a;b'),\n ('c');\n");
        QCOMPARE(Migrations::statements(sql, Dialect(Dialect::Engine::SQLite)),
                 QStringList({QStringLiteral("CREATE TABLE a (x TEXT COLLATE NOCASE)"), QStringLiteral("PRAGMA x"),
                              QStringLiteral("INSERT INTO a VALUES ('a;b'),\n ('c')")}));
        QCOMPARE(Migrations::statements(sql, Dialect(Dialect::Engine::PostgreSQL)),
                 QStringList({QStringLiteral("CREATE TABLE a (x CITEXT)"), QStringLiteral("CREATE EXTENSION citext"),
                              QStringLiteral("INSERT INTO a VALUES ('a;b'),\n ('c')")}));
    }
};

#include "database_test.moc"
PHARMA_TEST(DatabaseTest, BothEngines)
