/*
 * Gives each test its own migrated database. PHARMA_TEST_ENGINE picks either the embedded server
 * or PostgreSQL, with the PostgreSQL host and user taken from environment variables. The
 * constructor names the database randomly, points the app paths at the object's directory and
 * opens it through DatabaseConnector with the shipped migrations. The destructor undoes all of
 * this in reverse. Server-level PostgreSQL work, such as ending sessions and dropping the
 * database, goes through onServer, which uses a short-lived admin connection to the "postgres"
 * database.
 */
#include "testdb.h"

#include "platform/core/migrations.h"
#include "platform/core/apppaths.h"
#include "platform/core/dialect.h"
#include "platform/core/statementcache.h"
#include "sqlsteps.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

bool TestDatabase::isPostgres()
{
    return qEnvironmentVariable("PHARMA_TEST_ENGINE") == u"psql";
}

ConnectionSettings TestDatabase::settingsFor(const QString &database)
{
    ConnectionSettings s;
    s.database = database;
    // The server value is "host:port", which onServer splits at the last colon.
    if (isPostgres()) {
        s.server = qEnvironmentVariable("PHARMA_TEST_PGSERVER");
        s.user = qEnvironmentVariable("PHARMA_TEST_PGUSER", QStringLiteral("postgres"));
    } else {
        s.server = ConnectionSettings::embeddedServerName();
    }
    return s;
}

TestDatabase::TestDatabase(const QString &connectionName) : mConnection(connectionName)
{
    // A missing server skips the test outside CI, but when CI is "true" it leaves mOk false.
    if (isPostgres() && qEnvironmentVariableIsEmpty("PHARMA_TEST_PGSERVER")) {
        mSkip = qEnvironmentVariable("CI") != u"true";
        mError = QStringLiteral("PostgreSQL not available: PHARMA_TEST_PGSERVER is not set");
        return;
    }
    // The name is "t_" plus 16 hex characters of a UUID, so tests that run at the same time never
    // share a database.
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    mSettings = settingsFor(name);
    AppPaths::setBaseDir(mDir.path());
    DatabaseConnector connector(QDir(mDir.path()).filePath(QStringLiteral("data")), Migrations::shipped());
    mOk = connector.open(mSettings, mConnection, &mError);
}

TestDatabase::~TestDatabase()
{
    // An empty name means the default connection, for both removal and cache forgetting.
    const QString name = mConnection.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : mConnection;
    StatementCache::forget(name);
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (mOk && isPostgres())
        dropPostgresDatabase(mSettings.database);
    AppPaths::setBaseDir(QString());
}

QSqlDatabase TestDatabase::db() const
{
    return mConnection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(mConnection);
}

void TestDatabase::goOutOfReach() const
{
    // Passing false fetches the handle without opening it.
    QSqlDatabase db = mConnection.isEmpty() ? QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
                                            : QSqlDatabase::database(mConnection, false);
    db.close();
    // Every later open fails: nothing listens on port 1, and the embedded path points into a
    // directory that does not exist.
    if (isPostgres())
        db.setPort(1); // no server listens there
    else
        db.setDatabaseName(QDir(mDir.path()).filePath(QStringLiteral("gone/pharmacy.db")));
}

bool TestDatabase::openAnother(const QString &connectionName, QString *error) const
{
    DatabaseConnector connector(QDir(mDir.path()).filePath(QStringLiteral("data")), Migrations::shipped());
    return connector.open(mSettings, connectionName, error);
}

bool TestDatabase::endOtherSessions() const
{
    const QVariantList name{mSettings.database};
    const QString others = QStringLiteral(" FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()");
    // The admin session connects to a different database, so the filter never terminates itself.
    return onServer([&](const QSqlDatabase &admin) {
        if (!execSql(QStringLiteral("SELECT pg_terminate_backend(pid)") + others, name, admin))
            return false;
        // Polls up to 500 times at 10 ms each, about 5 seconds, until no session remains on the
        // test database.
        for (int i = 0; i < 500; ++i) {
            const QVariant left = queryValue(QStringLiteral("SELECT count(*)") + others, name, admin);
            if (!left.isValid())
                return false;
            if (left.toInt() == 0)
                return true;
            QThread::msleep(10);
        }
        qWarning("the sessions did not end");
        return false;
    });
}

bool TestDatabase::onServer(const std::function<bool(const QSqlDatabase &)> &work)
{
    // A fresh UUID name keeps concurrent admin connections from clashing.
    const QString conn = QStringLiteral("server-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        const ConnectionSettings s = settingsFor(QStringLiteral("postgres"));
        const qsizetype colon = s.server.lastIndexOf(u':');
        admin.setHostName(s.server.left(colon));
        admin.setPort(s.server.mid(colon + 1).toInt());
        admin.setUserName(s.user);
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open())
            ok = work(admin);
        else
            qWarning("%s", qPrintable(admin.lastError().text()));
        admin.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

void TestDatabase::dropPostgresDatabase(const QString &database)
{
    onServer([&](const QSqlDatabase &admin) {
        // FORCE ends any sessions still attached, and IF EXISTS keeps a database that is already
        // gone from counting as a failure.
        return execSql(QStringLiteral("DROP DATABASE IF EXISTS ") + Dialect::quoteIdentifier(database)
                           + QStringLiteral(" WITH (FORCE)"), {}, admin);
    });
}
