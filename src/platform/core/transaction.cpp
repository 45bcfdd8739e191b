/*
 * Guards on one connection share one database transaction through a per-thread depth and failed
 * flag. The outermost guard sends BEGIN (BEGIN IMMEDIATE on SQLite) and the last COMMIT or
 * ROLLBACK; a joined guard only moves the depth, and its rollback marks the transaction failed.
 */
#include "platform/core/transaction.h"

#include "platform/core/dialect.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct State {
    int depth = 0;
    bool failed = false;
};

// A connection is used by the thread that opened it only, so each thread keeps the state of its
// own connections (tests run two workstations on two threads).
QHash<QString, State> &states()
{
    thread_local QHash<QString, State> s;
    return s;
}

} // namespace

Transaction::Transaction(QSqlDatabase db) : mDb(std::move(db))
{
    State &st = states()[mDb.connectionName()];
    // Joining sends no SQL: with one guard open, the depth goes from 1 to 2.
    if (st.depth > 0) {
        mJoined = true;
        mActive = true;
        ++st.depth;
        return;
    }
    const bool sqlite = Dialect(mDb).isSQLite();
    // When BEGIN fails the guard stays inactive and the depth stays 0, so commit() returns false
    // and the destructor sends nothing.
    if (exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) {
        mActive = true;
        st.depth = 1;
        st.failed = false;
    }
}

Transaction::~Transaction()
{
    if (mActive)
        rollback();
}

bool Transaction::exec(const QString &sql)
{
    QSqlQuery q(mDb);
    if (!q.exec(sql)) {
        mError = q.lastError().text();
        return false;
    }
    return true;
}

bool Transaction::commit()
{
    if (!mActive)
        return false;
    State &st = states()[mDb.connectionName()];
    if (mJoined) {
        mActive = false;
        --st.depth;
        // False once any joined guard has rolled back.
        return !st.failed;
    }
    mActive = false;
    // Reset before COMMIT, so a failed COMMIT still leaves the connection free for a new
    // transaction.
    st.depth = 0;
    if (st.failed) {
        mError = QStringLiteral("part of the transaction failed");
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!exec(QStringLiteral("COMMIT"))) {
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

void Transaction::rollback()
{
    if (!mActive)
        return;
    State &st = states()[mDb.connectionName()];
    mActive = false;
    if (mJoined) {
        --st.depth;
        st.failed = true;
        return;
    }
    st.depth = 0;
    st.failed = false;
    exec(QStringLiteral("ROLLBACK"));
}

bool Transaction::isOpen(const QSqlDatabase &db)
{
    return states().value(db.connectionName()).depth > 0;
}
