/*
 * Turns numbered SQL script files into Script records, splits each script into statements for the
 * connected engine, and applies the scripts a database has not yet recorded. fromFolder reads and
 * orders the files, statements cuts a script's text and translates each piece through Dialect, and
 * apply runs each script in its own Transaction together with its row in schema_migrations. apply
 * stops at the first failure; scripts committed before it stay in place.
 */
#include "platform/core/migrations.h"

#include "platform/core/dialect.h"
#include "platform/core/transaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Any constant works: every workstation of this program takes the same lock.
constexpr qint64 kMigrationLock = 7265001;

bool run(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text() + QStringLiteral(" [") + sql.left(200) + u']';
        return false;
    }
    return true;
}

} // namespace

QList<Migrations::Script> Migrations::shipped()
{
    return fromFolder(QStringLiteral(":/schema"));
}

QList<Migrations::Script> Migrations::fromFolder(const QString &folder)
{
    // Four digits, an underscore, then a name: 0012_stock.sql gives version 12 and name stock. Any
    // other file is skipped, as is one that cannot be opened.
    static const QRegularExpression nameRe(QStringLiteral("^(\\d{4})_(.+)\\.sql$"));
    QList<Script> scripts;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        const auto m = nameRe.match(f);
        if (!m.hasMatch())
            continue;
        QFile file(QDir(folder).filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        scripts.append(Script{m.captured(1).toInt(), m.captured(2), QString::fromUtf8(file.readAll())});
    }
    std::sort(scripts.begin(), scripts.end(), [](const Script &a, const Script &b) { return a.version < b.version; });
    return scripts;
}

QStringList Migrations::statements(const QString &sql, const Dialect &dialect)
{
    QStringList out;
    QString current;
    const QStringList lines = sql.split(u'\n');
    for (const QString &rawLine : lines) {
        const QString trimmed = rawLine.trimmed();
        // A line whose first non-blank characters are -- is dropped whole; blank lines are kept
        // only inside a statement.
        if (trimmed.startsWith(QStringLiteral("--")) || (trimmed.isEmpty() && current.isEmpty()))
            continue;
        current += rawLine + u'\n';
        // A statement ends only where a line ends with ';', so a ';' in the middle of a line does
        // not split it.
        if (trimmed.endsWith(u';')) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            current.clear();
            // The tag and its blank are cut off ("@sqlite " is 8 characters, "@pg " is 4); a
            // statement tagged for the other engine is left out entirely.
            if (stmt.startsWith(QStringLiteral("@sqlite "))) {
                if (!dialect.isSQLite())
                    continue;
                stmt = stmt.mid(8);
            } else if (stmt.startsWith(QStringLiteral("@pg "))) {
                if (!dialect.isPostgres())
                    continue;
                stmt = stmt.mid(4);
            }
            out << dialect.translateSchema(stmt);
        }
    }
    // Text after the last ';' still counts as a final statement.
    if (!current.trimmed().isEmpty())
        out << dialect.translateSchema(current.trimmed());
    return out;
}

QList<int> Migrations::applied(QSqlDatabase db)
{
    QList<int> versions;
    QSqlQuery q(db);
    // A database without the table yet yields an empty list instead of an error.
    if (q.exec(QStringLiteral("SELECT version FROM schema_migrations ORDER BY version")))
        while (q.next())
            versions << q.value(0).toInt();
    return versions;
}

bool Migrations::apply(QSqlDatabase db, const QList<Script> &scripts, QString *error)
{
    const Dialect dialect(db);
    for (const Script &script : scripts) {
        Transaction tx(db);
        if (!tx.isActive()) {
            if (error)
                *error = tx.error();
            return false;
        }
        // Holding the lock before looking means a second workstation starting at the same
        // moment waits, then finds the script recorded and skips it.
        if (dialect.isPostgres()
            && !run(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock), error))
            return false;
        // Created inside each script's transaction, so the first run on an empty database has the
        // table to check.
        if (!run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations ("
                                    "version INTEGER PRIMARY KEY, name TEXT, applied_at TEXT)"),
                 error))
            return false;
        QSqlQuery seen(db);
        seen.prepare(QStringLiteral("SELECT 1 FROM schema_migrations WHERE version = ?"));
        seen.addBindValue(script.version);
        if (!seen.exec()) {
            if (error)
                *error = seen.lastError().text();
            return false;
        }
        // Already recorded, for instance by another workstation that held the lock first, so none
        // of this script runs again.
        if (seen.next())
            continue;
        for (const QString &stmt : statements(script.sql, dialect))
            if (!run(db, stmt, error))
                return false;
        QSqlQuery rec(db);
        // applied_at comes from the engine's own current-date expression, evaluated by the
        // database.
        rec.prepare(QStringLiteral("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ")
                    + dialect.currentDateExpr() + QStringLiteral(")"));
        rec.addBindValue(script.version);
        rec.addBindValue(script.name);
        if (!rec.exec()) {
            if (error)
                *error = rec.lastError().text();
            return false;
        }
        // The script's statements and its record commit as one unit.
        if (!tx.commit()) {
            if (error)
                *error = tx.error();
            return false;
        }
    }
    return true;
}
