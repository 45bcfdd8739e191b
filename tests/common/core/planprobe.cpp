/*
 * Records each SQL statement a callback runs on a connection together with the engine's plan for
 * it, and flags plan lines that read whole tables. recordPlans chooses SQLite or PostgreSQL from
 * the driver's native handle. On SQLite a trace collects the texts during the callback, and
 * EXPLAIN QUERY PLAN is run on each text afterwards. On PostgreSQL auto_explain's JSON notices are
 * caught through libpq and flattened by walkPlan.
 */
#include "planprobe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>

namespace {

// context is the list that recordSqlite fills, and text is the statement's SQL.
int traceStatement(unsigned type, void *context, void *, void *text)
{
    const char *sql = static_cast<const char *>(text);
    // Trigger bodies come as comments ("-- TRIGGER name"); their statements are the table's.
    if (type == SQLITE_TRACE_STMT && sql && std::strncmp(sql, "--", 2) != 0)
        static_cast<QStringList *>(context)->append(QString::fromUtf8(sql));
    return 0;
}

QStringList sqlitePlan(sqlite3 *h, const QString &sql, QString *error)
{
    QStringList lines;
    sqlite3_stmt *st = nullptr;
    const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
    // A text that no longer prepares, as when the callback dropped its table, returns no lines and
    // sets error.
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(h));
        return lines;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return lines;
}

void collectNotice(void *context, const char *message)
{
    static_cast<QStringList *>(context)->append(QString::fromUtf8(message));
}

// Depth first, parent before children; nodes without a relation, such as joins and sorts, add no
// line, but their children still do.
void walkPlan(const QJsonObject &node, QStringList *lines)
{
    const QString type = node.value(QStringLiteral("Node Type")).toString();
    const QString relation = node.value(QStringLiteral("Relation Name")).toString();
    if (!relation.isEmpty()) {
        QString line = type + QStringLiteral(" on ") + relation;
        // Without an Index Cond the scan walks the whole index, like a sequential scan.
        if ((type == QStringLiteral("Index Scan") || type == QStringLiteral("Index Only Scan"))
            && !node.contains(QStringLiteral("Index Cond")))
            line += QStringLiteral(" (no condition)");
        lines->append(line);
    }
    const QJsonArray children = node.value(QStringLiteral("Plans")).toArray();
    for (const QJsonValue &c : children)
        walkPlan(c.toObject(), lines);
}

PlanRecording recordSqlite(sqlite3 *h, const std::function<void()> &work)
{
    PlanRecording r;
    QStringList texts;
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, traceStatement, &texts);
    work();
    // Tracing stops before the plans are read, so the EXPLAIN statements below are not appended to
    // texts while it is iterated.
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    // A statement run many times is planned once, at the place of its first run.
    texts.removeDuplicates();
    for (const QString &sql : texts) {
        QString error;
        const QStringList plan = sqlitePlan(h, sql, &error);
        if (!error.isEmpty()) {
            r.error = error + QStringLiteral(": ") + sql;
            return r;
        }
        r.statements.append({sql, plan});
    }
    r.ok = true;
    return r;
}

PlanRecording recordPostgres(const QSqlDatabase &db, PGconn *conn, const std::function<void()> &work)
{
    PlanRecording r;
    QSqlQuery q(db);
    for (const char *setup : {"LOAD 'auto_explain'", "SET auto_explain.log_min_duration = 0",
                              "SET auto_explain.log_format = 'json'", "SET auto_explain.log_level = 'warning'",
                              "SET enable_seqscan = off"}) {
        // The first setting that fails, as when auto_explain is missing or the user may not load
        // it, ends the recording with ok false.
        if (!q.exec(QString::fromLatin1(setup))) {
            r.error = QString::fromLatin1(setup) + QStringLiteral(": ") + q.lastError().text();
            return r;
        }
    }
    QStringList notices;
    // Plans arrive as warning notices; they are gathered only while work runs, and the earlier
    // processor is restored afterwards.
    const PQnoticeProcessor previous = PQsetNoticeProcessor(conn, collectNotice, &notices);
    work();
    PQsetNoticeProcessor(conn, previous, nullptr);
    for (const char *reset : {"RESET auto_explain.log_min_duration", "RESET enable_seqscan"})
        q.exec(QString::fromLatin1(reset));

    // A prepared statement reports the whole PREPARE command as its Query Text; stripping the
    // prefix leaves the SQL itself for the duplicate check.
    static const QRegularExpression prepared(QStringLiteral("^\\s*PREPARE\\s+\\S+\\s+AS\\s+"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList seen;
    for (const QString &n : notices) {
        // Text before the first brace is the log prefix; a notice without a brace holds no plan.
        const qsizetype brace = n.indexOf(u'{');
        if (brace < 0)
            continue;
        const QJsonObject o = QJsonDocument::fromJson(n.mid(brace).toUtf8()).object();
        QString sql = o.value(QStringLiteral("Query Text")).toString().trimmed();
        sql.remove(prepared);
        if (sql.isEmpty() || seen.contains(sql))
            continue;
        seen << sql;
        PlannedStatement s{sql, {}};
        walkPlan(o.value(QStringLiteral("Plan")).toObject(), &s.plan);
        r.statements.append(s);
    }
    r.ok = true;
    return r;
}

} // namespace

PlanRecording recordPlans(const QSqlDatabase &db, const std::function<void()> &work)
{
    // The handle is a QVariant holding the native pointer; its type name selects the engine, and a
    // null pointer falls through to the error.
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData()))
            return recordSqlite(h, work);
    }
    // Qt names the PostgreSQL handle by the struct behind libpq's typedef.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)) {
        if (PGconn *c = *static_cast<PGconn *const *>(handle.constData()))
            return recordPostgres(db, c, work);
    }
    PlanRecording r;
    r.error = QStringLiteral("no engine handle");
    return r;
}

QStringList wholeTableReads(const PlannedStatement &s, const QStringList &smallTables)
{
    QStringList found;
    if (s.plan.isEmpty())
        return found;
    // PostgreSQL names the tables themselves.
    static const QRegularExpression pgNode(QStringLiteral("^(.*) on (\\w+)( \\(no condition\\))?$"));
    // SQLite names a table by its alias; a view or subquery it builds is MATERIALIZE or CO-ROUTINE.
    static const QRegularExpression from(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Za-z_]\\w*)(?:\\s+(?:AS\\s+)?([A-Za-z_]\\w*))?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList keywords{QStringLiteral("left"),  QStringLiteral("right"), QStringLiteral("inner"),
                                      QStringLiteral("cross"), QStringLiteral("join"),  QStringLiteral("on"),
                                      QStringLiteral("where"), QStringLiteral("order"), QStringLiteral("group"),
                                      QStringLiteral("limit"), QStringLiteral("using"), QStringLiteral("natural"),
                                      QStringLiteral("full"),  QStringLiteral("union"), QStringLiteral("having")};
    // For "FROM singprof m LEFT JOIN goods g", m maps to singprof and g to goods, and each table
    // maps to itself; "left" is kept out by the keyword list.
    QHash<QString, QString> tableOf;
    for (auto it = from.globalMatch(s.sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString table = m.captured(1).toLower();
        tableOf.insert(table, table);
        const QString alias = m.captured(2).toLower();
        if (!alias.isEmpty() && !keywords.contains(alias))
            tableOf.insert(alias, table);
    }
    for (const QString &line : s.plan) {
        const QRegularExpressionMatch pg = pgNode.match(line);
        // PostgreSQL lines: a Seq Scan, or an index scan marked no condition, counts as whole;
        // SQLite lines starting with SCAN or SEARCH never take this branch.
        if (pg.hasMatch() && !line.startsWith(QStringLiteral("SCAN ")) && !line.startsWith(QStringLiteral("SEARCH "))) {
            const bool whole = pg.captured(1) == QStringLiteral("Seq Scan") || !pg.captured(3).isEmpty();
            if (whole && !smallTables.contains(pg.captured(2).toLower()))
                found << line;
            continue;
        }
        const QString first = line.section(u' ', 0, 0);
        if (first != QStringLiteral("SCAN") && first != QStringLiteral("MATERIALIZE")
            && first != QStringLiteral("CO-ROUTINE"))
            continue;
        const QString name = line.section(u' ', 1, 1).toLower();
        // With the map above, "SCAN m" is reported unless smallTables holds "singprof"; a name
        // absent from the text, such as a subquery label, is checked as itself.
        if (!smallTables.contains(tableOf.value(name, name)))
            found << line;
    }
    return found;
}
