#pragma once

#include "platform/core/migrations.h"

#include <QSqlDatabase>
#include <QString>

// What boot.ini says about the database.
struct ConnectionSettings {
    QString server;   // "(local)" = the embedded SQLite file; otherwise a PostgreSQL host ("host" or "host:port")
    QString database; // as read; used trimmed
    QString user;
    QString password;

    static ConnectionSettings fromIni(const QString &bootIniPath);
    bool isEmbedded() const;
    static QString embeddedServerName() { return QStringLiteral("(local)"); }
};

// Brings the named database into reach: creates it with the schema when it does not exist,
// applies pending schema scripts, and opens the connection. Safe to run from several
// workstations at once: only one creates, the others only connect.
class DatabaseConnector
{
public:
    // dataDir: the folder of the embedded database files.
    DatabaseConnector(const QString &dataDir, const QList<Migrations::Script> &scripts);

    // Opens `connectionName` (the default connection when empty). Returns false with a
    // reason a person can act on; the connection is then removed.
    bool open(const ConnectionSettings &settings, const QString &connectionName, QString *error);

    // The file of an embedded database, or empty when the name cannot be a file name here.
    QString embeddedFile(const QString &database) const;

private:
    bool openSQLite(const ConnectionSettings &s, const QString &connectionName, QString *error);
    bool prepareSQLite(QSqlDatabase &db, QString *error) const;
    bool openPostgres(const ConnectionSettings &s, const QString &connectionName, QString *error);
    static void configurePostgres(QSqlDatabase &db, const ConnectionSettings &s, const QString &database);

    QString mDataDir;
    QList<Migrations::Script> mScripts;
};

// Whether a PostgreSQL server is installed or listening on this computer.
bool postgresInstalledHere();

// The program's one connection, when it has dropped since the start (closed, or its session
// found lost by the link and no transaction waiting for its end): opened once more. A failure
// is not reported here; the window's first statement reports it.
void reopenSharedConnectionIfDropped();
