#pragma once

#include "platform/core/rowstore.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The rows of one SELECT as a worker reads them, handed to the thread that shows them in
// blocks. Shared by the two sides; whichever lets go last frees it.
class QueryFeed
{
public:
    using Rows = RowStore;

    // The reading side.
    void setRecord(const QSqlRecord &record);
    void add(Rows &&rows);
    // Reading is over with the `last` rows: all rows are in, or it failed (`error` not empty)
    // or was stopped. The last rows come with the end, so the block that takes them knows.
    void finish(const QString &error = {}, Rows &&last = {});
    bool stopping() const { return mStop.load(std::memory_order_relaxed); }
    // What stops the statement the worker runs at once; cleared (under the same lock) before
    // the worker moves on, so a late 取消 never reaches another statement.
    void setInterrupt(std::function<void()> interrupt);

    // The showing side.
    // Waits up to `ms` until `rows` rows (counting those taken) are read or reading is over;
    // true when they are.
    bool waitFor(int rows, int ms);
    // Waits up to `ms` for rows not taken yet or the end.
    void waitForMore(int ms);
    // The rows read and not taken yet, `most` at most; `finished` tells whether they were the
    // last.
    Rows take(bool *finished = nullptr, int most = -1);
    // Stops the statement and the reading; the rows read stay. Returns at once whatever the
    // server does: a PostgreSQL cancel request goes on a thread of its own.
    void cancel();
    bool hasRecord() const;
    QSqlRecord record() const;
    int rowsRead() const;
    bool finished() const;
    // Finished and every row taken.
    bool drained() const;
    QString error() const;
    // What the database link would have the user read about the failure (the connection was
    // lost, or could not be opened again); empty when it has nothing to say.
    void setNote(const QString &note);
    QString note() const;
    bool cancelled() const { return stopping(); }

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    QSqlRecord mRecord;
    bool mHasRecord = false;
    Rows mPending;
    int mRead = 0;
    bool mFinished = false;
    QString mError;
    QString mNote;
    std::atomic<bool> mStop{false};
    std::function<void()> mInterrupt;
};

// Runs a SELECT beside the program: on a worker thread with a connection of its own to the
// database `db` is connected to (opened by the worker the first time and kept for the next
// statement), so the event loop keeps turning while the server or SQLite works and while the
// rows are read. A PostgreSQL connection goes through the database link like every other.
// Nothing here waits on the network on the caller's thread: a PostgreSQL cancel request (a new
// connection to the server) is sent from a thread of its own, and a worker's session a cancel
// was sent to is closed once its statement returns. At the program's end the workers are
// waited for a short while only (see stopWorkers in the source).
namespace BackgroundQuery {

// The session a worker runs a statement on.
enum class Session {
    Program,  // one like the program's own connection (query_only on SQLite)
    ReadOnly, // one that can only read (ReadOnlyQuery): for statements stored as text
};

// Whether a worker's session sees what the statement should see. Program: `db` is the
// program's own database connection (the default one), a SQLite file (not a database in
// memory), outside a transaction (its uncommitted rows are its own); what an earlier statement
// left behind (a result read to its end and not freed yet) does not count. ReadOnly: `db` is
// open and not a SQLite database in memory (a read-only session never saw a transaction's
// rows). Otherwise the caller runs the statement itself.
bool usable(const QSqlDatabase &db, Session session = Session::Program);

// Starts `sql` with `values` bound in order; the rows come through the returned feed. When
// every worker is busy the statement waits for the first one free.
std::shared_ptr<QueryFeed> start(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                                 Session session = Session::Program);

// Asks the server to stop the statement `db` runs now, from the thread that reads its rows
// (between two rows), so the rows not read yet are not fetched to be thrown away. PostgreSQL
// only; returns at once (the request is sent from a thread of its own).
void interrupt(const QSqlDatabase &db);

// Stops the statements running and waiting (their feeds end as cancelled) and the workers, and
// waits up to `waitMs` for the workers to come back. A worker still inside a statement then (its
// server does not answer the cancel) is left to run on alone and ends by itself when its
// statement returns, or with the process. The program's end runs this with a second's wait;
// statements started afterwards get new workers.
void stop(int waitMs);

// Reads the rows of the executed `query` into `feed` in blocks, until the end, an error or a
// stop; the feed is finished then. Used by the workers, and by a caller that ran the statement
// itself: `pass`, asked every few rows, lets that caller's events through and stops the
// reading (as cancel()) when it says no.
void read(class QSqlQuery &query, QueryFeed &feed, const std::function<bool()> &pass = {});

// Prepares `sql` on `query`, binds `values` in order, runs it forward only and reads its rows
// into `feed` (finished then), asking `pass` as read() does. False when the statement did not
// run: `query.lastError()` says why and the feed is left for the caller to finish.
bool runAndRead(class QSqlQuery &query, const QString &sql, const QVariantList &values, QueryFeed &feed,
                const std::function<bool()> &pass = {});

} // namespace BackgroundQuery
