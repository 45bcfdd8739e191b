// Fills a database with a realistic pharmacy (see support/datagen.h).
//
//   pharmacy_datagen --database bench [--data-dir DIR]                 embedded database DIR/bench.db
//   pharmacy_datagen --database bench --server HOST:PORT [--user U]    PostgreSQL
// Options: --seed N, --scale F (1 = 50,000 goods and 2,000,000 ticket lines), --last-day yyyy-MM-dd,
// --replace (drop an existing database of that name first).

#include "datagen.h"
#include "rawdb.h"

#include "platform/core/dialect.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Removes an existing database so that generate can start on an empty one. For the embedded engine
// it deletes the database file and its "-wal" and "-shm" companions, ignoring files that are not
// there, and always reports success. For PostgreSQL it connects to the "postgres" database,
// because a database cannot be dropped by a session connected to it. It drops with FORCE so that
// other open sessions do not block the drop.
bool dropExisting(const ConnectionSettings &s, const QString &dataDir, QString *error)
{
    if (s.isEmbedded()) {
        const QString file = DatabaseConnector(dataDir, {}).embeddedFile(s.database);
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
        return true;
    }
    Raw::PgConnection admin;
    if (!admin.open(s.server, QStringLiteral("postgres"), s.user)) {
        *error = QString::fromStdString(admin.error());
        return false;
    }
    // The name is trimmed and then quoted as an identifier, matching the trimmed name that
    // generate opens on the server.
    const std::string sql = (QStringLiteral("DROP DATABASE IF EXISTS ") + Dialect::quoteIdentifier(s.database.trimmed())
                             + QStringLiteral(" WITH (FORCE)"))
                                .toStdString();
    if (!admin.exec(sql)) {
        *error = QString::fromStdString(admin.error());
        return false;
    }
    return true;
}

} // namespace

// Exit codes: 2 for bad usage (no --database, an unparsable --last-day), 1 when dropping or
// generating fails, and 0 after printing the summary.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Fills a database with a realistic pharmacy."));
    p.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database name."), QStringLiteral("name"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder of embedded databases."),
                                     QStringLiteral("dir"), QStringLiteral("data"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("PostgreSQL server (host:port or /socketdir:port); "
                                                                              "without it the embedded database."),
                                    QStringLiteral("server"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("PostgreSQL user."), QStringLiteral("user"),
                                  QStringLiteral("postgres"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Size factor (1 = full)."), QStringLiteral("f"),
                                   QStringLiteral("1"));
    const QCommandLineOption lastDay(QStringLiteral("last-day"), QStringLiteral("Day of the last tickets."),
                                     QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption replace(QStringLiteral("replace"), QStringLiteral("Drop an existing database first."));
    p.addOptions({database, dataDir, server, user, seed, scale, lastDay, replace});
    p.process(app);
    if (!p.isSet(database)) {
        std::fprintf(stderr, "--database is required\n");
        return 2;
    }
    ConnectionSettings s;
    s.database = p.value(database);
    // Without --server, the settings name the embedded server. With it, the value is a PostgreSQL
    // host:port or socket directory.
    s.server = p.isSet(server) ? p.value(server) : ConnectionSettings::embeddedServerName();
    s.user = p.value(user);
    // Made absolute once here. Both dropExisting and generate derive the embedded file path from
    // this directory.
    const QString dir = QDir(p.value(dataDir)).absolutePath();

    // Scaling is applied first, and then seed and last day override the result. A --scale that
    // does not parse gives 0.0, which scaled() raises to one goods, one stock row, one member and
    // one ticket line.
    DataGen::Options o = DataGen::Options().scaled(p.value(scale).toDouble());
    if (p.isSet(seed))
        o.seed = p.value(seed).toULongLong();
    if (p.isSet(lastDay))
        o.lastDay = QDate::fromString(p.value(lastDay), QStringLiteral("yyyy-MM-dd"));
    // This also catches a default lastDay that is not valid. fromString returns an invalid date
    // for text that does not match yyyy-MM-dd.
    if (!o.lastDay.isValid()) {
        std::fprintf(stderr, "--last-day is not a date\n");
        return 2;
    }
    QString error;
    // Only runs with --replace. The drop happens before generation, so a failed drop stops the run
    // before anything is written.
    if (p.isSet(replace) && !dropExisting(s, dir, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    DataGen::Summary summary;
    if (!DataGen::generate(s, dir, o, &summary, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d goods, %d stock rows, %d members, %d tickets with %lld lines in %.1f s\n", summary.goods,
                summary.stockRows, summary.members, summary.tickets, summary.lines, summary.seconds);
    return 0;
}
