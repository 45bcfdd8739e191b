#include "platform/core/statementcache.h"

#include <QPointer>
#include <QSqlDriver>
#include <QSqlResult>

#include <libpq-fe.h>

#include <memory>
#include <unordered_map>

namespace StatementCache {

namespace {

// Which session of the engine a connection is: a reopened connection is another session even
// when the engine hands out its handle at the same address again.
struct Session {
    const void *handle = nullptr;
    int backend = 0; // PostgreSQL's server process for the session
    bool operator==(const Session &o) const { return handle == o.handle && backend == o.backend; }
};

struct Connection {
    QPointer<QSqlDriver> driver;
    Session session;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements;
};

std::unordered_map<QString, Connection> &connections()
{
    thread_local std::unordered_map<QString, Connection> c;
    return c;
}

const void *pointerIn(const QVariant &v)
{
    return v.isValid() ? *static_cast<const void *const *>(v.constData()) : nullptr;
}

Session sessionOf(const QSqlDatabase &db)
{
    Session s;
    if (!db.driver())
        return s;
    const QVariant h = db.driver()->handle();
    s.handle = pointerIn(h);
    // Qt's PostgreSQL driver is built on the system's libpq, which this program links too.
    // The handle's type is named after libpq's struct (PGconn is its typedef).
    if (s.handle && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0))
        s.backend = PQbackendPID(static_cast<const PGconn *>(s.handle));
    return s;
}

// Qt's SQLite driver finalizes every statement of a connection it closes.
bool finalized(const QSqlQuery &q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    return qstrcmp(h.typeName(), "sqlite3_stmt*") == 0 && pointerIn(h) == nullptr;
}

} // namespace

QSqlQuery &prepared(const QSqlDatabase &db, const QString &sql)
{
    Connection &c = connections()[db.connectionName()];
    const Session session = sessionOf(db);
    if (c.driver != db.driver() || !(c.session == session)
        || (!c.statements.empty() && finalized(*c.statements.begin()->second))) {
        c.statements.clear();
        c.driver = db.driver();
        c.session = session;
    }
    auto it = c.statements.find(sql);
    if (it == c.statements.end()) {
        auto q = std::make_unique<QSqlQuery>(db);
        // Qt's PostgreSQL driver reads a forward-only result row by row and takes the end of
        // it off the connection only when the query is cleared or another statement runs: a
        // kept statement would leave the session busy until then, even read to its last row.
        // Read whole at once, its result leaves the session idle; these statements' results
        // are a few rows. SQLite steps to each row either way, and ends the statement at the
        // last.
        q->setForwardOnly(session.backend == 0);
        if (!q->prepare(sql)) {
            // Not kept: the caller's exec() reports the error.
            thread_local std::unique_ptr<QSqlQuery> failed;
            failed = std::move(q);
            return *failed;
        }
        it = c.statements.emplace(sql, std::move(q)).first;
    }
    it->second->finish();
    return *it->second;
}

void forget(const QString &connectionName)
{
    connections().erase(connectionName);
}

} // namespace StatementCache
