#include "platform/core/connection.h"

#include "platform/core/databaselink.h"
#include "platform/core/privatefile.h"

#include "platform/core/dialect.h"
#include "platform/core/inifile.h"
#include "platform/core/statementcache.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QThread>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("EMS");

QString connectionOrDefault(const QString &name)
{
    return name.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : name;
}

void dropConnection(const QString &name)
{
    StatementCache::forget(name);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// "host", "host:port" or "/socket/dir:port".
void splitServer(const QString &server, QString *host, int *port)
{
    *host = server.trimmed();
    *port = -1;
    const qsizetype colon = host->lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const int p = host->mid(colon + 1).toInt(&ok);
        if (ok) {
            *port = p;
            host->truncate(colon);
        }
    }
}

// How long a workstation waits for another one's write lock before its statement fails.
constexpr qint64 kBusyWaitMs = 10000;

// SQLite's own busy timeout sleeps longer and longer between tries (up to 100 ms each): under
// several busy tills the ones that had missed the lock a few times slept while newcomers took
// it, and some waited seconds for a lock held a millisecond at a time. Here a till that has
// waited longer tries again sooner (2 ms at first, down to every 0.1 ms after 10 ms), so the
// lock goes to the longest waiting till about as soon as it is free. The wait stays bounded.
int waitForLock(void *, int tries)
{
    thread_local QElapsedTimer waited;
    if (tries == 0)
        waited.start();
    const qint64 us = waited.nsecsElapsed() / 1000;
    if (us >= kBusyWaitMs * 1000)
        return 0;
    QThread::usleep(std::max<qint64>(100, 2000 - us / 5));
    return 1;
}

bool execOk(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

ConnectionSettings ConnectionSettings::fromIni(const QString &bootIniPath)
{
    const IniFile ini = IniFile::load(bootIniPath);
    ConnectionSettings s;
    s.server = ini.value(kSection, QStringLiteral("server"));
    s.database = ini.value(kSection, QStringLiteral("database"));
    s.user = ini.value(QStringLiteral("ems"), QStringLiteral("yh"));
    s.password = ini.value(QStringLiteral("ems"), QStringLiteral("mm"));
    return s;
}

bool ConnectionSettings::isEmbedded() const
{
    return server.trimmed().compare(embeddedServerName(), Qt::CaseInsensitive) == 0;
}

DatabaseConnector::DatabaseConnector(const QString &dataDir, const QList<Migrations::Script> &scripts)
    : mDataDir(dataDir), mScripts(scripts)
{
}

QString DatabaseConnector::embeddedFile(const QString &database) const
{
    const QString name = database.trimmed();
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\')
        || name.contains(u':') || name.contains(QChar(0)) || name.toUtf8().size() > 200)
        return QString();
    return QDir(mDataDir).filePath(name + QStringLiteral(".db"));
}

bool DatabaseConnector::open(const ConnectionSettings &settings, const QString &connectionName, QString *error)
{
    const QString name = connectionOrDefault(connectionName);
    if (QSqlDatabase::contains(name))
        dropConnection(name);
    if (settings.database.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("没有指定数据库名");
        return false;
    }
    const bool ok = settings.isEmbedded() ? openSQLite(settings, name, error) : openPostgres(settings, name, error);
    if (!ok)
        dropConnection(name);
    return ok;
}

bool DatabaseConnector::openSQLite(const ConnectionSettings &s, const QString &name, QString *error)
{
    const QString file = embeddedFile(s.database);
    if (file.isEmpty()) {
        if (error)
            *error = QStringLiteral("数据库名不能用作文件名：%1").arg(s.database.trimmed());
        return false;
    }
    if (!QDir().mkpath(mDataDir)) {
        if (error)
            *error = QStringLiteral("无法创建数据目录：%1").arg(mDataDir);
        return false;
    }
    // The file holds password hashes and members' addresses: SQLite gives its -wal and -shm
    // files the mode of the database file, so creating that one private covers all three.
    PrivateFile::create(file);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Two workstations creating the same new file meet SQLite's locks in places where the busy
    // handler does not wait (switching to WAL, recovering the WAL index); such a step is
    // simply tried again.
    QDeadlineTimer deadline(15000);
    QString reason;
    while (!prepareSQLite(db, &reason)) {
        if (deadline.hasExpired() || !(reason.contains(QStringLiteral("locked")) || reason.contains(QStringLiteral("busy")))) {
            if (error)
                *error = reason;
            return false;
        }
        QThread::msleep(20);
    }
    // Files an older version left readable by everybody.
    for (const char *suffix : {"", "-wal", "-shm"})
        PrivateFile::restrict(file + QLatin1String(suffix));
    return true;
}

bool DatabaseConnector::prepareSQLite(QSqlDatabase &db, QString *error) const
{
    // Qt's SQLite driver is built on the system's SQLite library, which this program links too,
    // so the connection's handle is ours to configure.
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData()))
            sqlite3_busy_handler(h, waitForLock, nullptr);
    }
    QSqlQuery q(db);
    // The reports group a year's ticket lines; a sort that large may use a second thread.
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA threads=2"}) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            *error = q.lastError().text();
            return false;
        }
    }
    // A file that is not a database is reported here rather than at the first window.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        *error = q.lastError().text();
        return false;
    }
    // An unfinished read would make SQLite refuse a script that drops a table.
    q.finish();
    return Migrations::apply(db, mScripts, error);
}

void DatabaseConnector::configurePostgres(QSqlDatabase &db, const ConnectionSettings &s, const QString &database)
{
    QString host;
    int port = -1;
    splitServer(s.server, &host, &port);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(s.user.trimmed());
    if (!s.password.isEmpty())
        db.setPassword(s.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
}

bool DatabaseConnector::openPostgres(const ConnectionSettings &s, const QString &name, QString *error)
{
    const QString database = s.database.trimmed();
    if (database.toUtf8().size() > 63) {
        if (error)
            *error = QStringLiteral("数据库名太长（最多63字节）：%1").arg(database);
        return false;
    }
    // Every session to the server goes through the link, which opens a dropped one again.
    DatabaseLink::install();
    // First the server's maintenance database, to see whether ours exists.
    const QString adminName = QStringLiteral("pharmacy-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool created = true;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), adminName);
        configurePostgres(admin, s, QStringLiteral("postgres"));
        bool ok = admin.open();
        if (!ok && error)
            *error = admin.lastError().text();
        auto exists = [&](bool *found) {
            QSqlQuery q(admin);
            q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
            q.addBindValue(database);
            if (!execOk(q, error))
                return false;
            *found = q.next();
            return true;
        };
        bool found = false;
        if (ok)
            ok = exists(&found);
        if (ok && !found) {
            QSqlQuery create(admin);
            if (!create.exec(QStringLiteral("CREATE DATABASE ") + Dialect::quoteIdentifier(database)
                             + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"))) {
                // Another workstation may have created it a moment ago.
                const QString reason = create.lastError().text();
                ok = exists(&found) && found;
                if (!ok && error)
                    *error = reason;
            }
        }
        created = ok;
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
    if (!created)
        return false;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    configurePostgres(db, s, database);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    return Migrations::apply(db, mScripts, error);
}

bool postgresInstalledHere()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("postgres")).isEmpty()
        || !QStandardPaths::findExecutable(QStringLiteral("pg_ctl")).isEmpty())
        return true;
    const QDir lib(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(lib.filePath(v + QStringLiteral("/bin/postgres"))))
            return true;
    const QDir run(QStringLiteral("/var/run/postgresql"));
    if (!run.entryList({QStringLiteral(".s.PGSQL.*")}, QDir::System | QDir::Hidden).isEmpty())
        return true;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), 5432);
    return socket.waitForConnected(300);
}

void reopenSharedConnectionIfDropped()
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (db.isValid() && !db.isOpen())
        db.open();
    else if (db.isValid())
        DatabaseLink::reopenIfLost(db);
}
