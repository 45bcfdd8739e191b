#include "testdb.h"

#include "platform/core/migrations.h"
#include "platform/core/apppaths.h"
#include "platform/core/dialect.h"
#include "platform/core/statementcache.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

bool TestDatabase::isPostgres()
{
    return qEnvironmentVariable("PHARMA_TEST_ENGINE") == u"psql";
}

ConnectionSettings TestDatabase::settingsFor(const QString &database)
{
    ConnectionSettings s;
    s.database = database;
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
    if (isPostgres() && qEnvironmentVariableIsEmpty("PHARMA_TEST_PGSERVER")) {
        mSkip = qEnvironmentVariable("CI") != u"true";
        mError = QStringLiteral("PostgreSQL not available: PHARMA_TEST_PGSERVER is not set");
        return;
    }
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    mSettings = settingsFor(name);
    AppPaths::setBaseDir(mDir.path());
    DatabaseConnector connector(QDir(mDir.path()).filePath(QStringLiteral("data")), Migrations::shipped());
    mOk = connector.open(mSettings, mConnection, &mError);
}

TestDatabase::~TestDatabase()
{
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

bool TestDatabase::openAnother(const QString &connectionName, QString *error) const
{
    DatabaseConnector connector(QDir(mDir.path()).filePath(QStringLiteral("data")), Migrations::shipped());
    return connector.open(mSettings, connectionName, error);
}

void TestDatabase::dropPostgresDatabase(const QString &database)
{
    const QString conn = QStringLiteral("drop-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        const ConnectionSettings s = settingsFor(QStringLiteral("postgres"));
        QString host = s.server;
        const qsizetype colon = host.lastIndexOf(u':');
        admin.setHostName(host.left(colon));
        admin.setPort(host.mid(colon + 1).toInt());
        admin.setUserName(s.user);
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery q(admin);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + Dialect::quoteIdentifier(database)
                   + QStringLiteral(" WITH (FORCE)"));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(conn);
}
