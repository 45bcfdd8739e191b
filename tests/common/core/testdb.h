#pragma once

#include "platform/core/connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A fresh database with the program's schema, on the engine the ctest entry names
// (PHARMA_TEST_ENGINE = sqlite | psql). PostgreSQL tests use the throwaway cluster the test
// command starts (PHARMA_TEST_PGSERVER, PHARMA_TEST_PGUSER); each TestDatabase makes its own
// database and drops it afterwards.
class TestDatabase
{
public:
    // Opens it as `connectionName` (default connection when empty).
    explicit TestDatabase(const QString &connectionName = QString());
    ~TestDatabase();

    static bool isPostgres();
    // Why no database could be had: the caller skips (no PostgreSQL outside CI) or fails.
    bool ok() const { return mOk; }
    QString error() const { return mError; }
    bool shouldSkip() const { return mSkip; }

    QSqlDatabase db() const;
    const ConnectionSettings &settings() const { return mSettings; }
    // A folder beside which boot.ini, data/ and report/ go (the fake executable folder).
    QString baseDir() const { return mDir.path(); }
    // Opens a further connection to the same database (another workstation).
    bool openAnother(const QString &connectionName, QString *error) const;

    // The database out of reach, as when its server is down or its file is gone: the connection
    // is closed, and opening it again (QSqlDatabase::database() tries at every use) fails.
    void goOutOfReach() const;
    // PostgreSQL: the server ends every other session on this database (as a restart does), from
    // a connection of its own, and this returns once they are gone.
    bool endOtherSessions() const;
    // PostgreSQL: runs `work` on a connection to the server's maintenance database.
    static bool onServer(const std::function<bool(const QSqlDatabase &)> &work);

    // Settings for a database that may not exist yet (for the start-up tests).
    static ConnectionSettings settingsFor(const QString &database);
    static void dropPostgresDatabase(const QString &database);

private:
    QTemporaryDir mDir;
    QString mConnection;
    ConnectionSettings mSettings;
    bool mOk = false;
    bool mSkip = false;
    QString mError;
};

// In a test function: skip when PostgreSQL is not available outside CI, fail otherwise.
#define REQUIRE_DB(tdb)                                                                            \
    do {                                                                                           \
        if ((tdb).shouldSkip())                                                                    \
            QSKIP("PostgreSQL not available");                                                     \
        QVERIFY2((tdb).ok(), qPrintable((tdb).error()));                                           \
    } while (0)
