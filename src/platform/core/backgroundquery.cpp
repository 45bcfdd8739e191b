#include "platform/core/backgroundquery.h"

#include "platform/core/databaselink.h"
#include "platform/core/readonlyquery.h"
#include "platform/core/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

void QueryFeed::setRecord(const QSqlRecord &record)
{
    std::lock_guard lock(mMutex);
    mRecord = record;
    mHasRecord = true;
    mChanged.notify_all();
}

void QueryFeed::add(Rows &&rows)
{
    std::lock_guard lock(mMutex);
    mRead += int(rows.size());
    mPending.append(std::move(rows));
    mChanged.notify_all();
}

void QueryFeed::finish(const QString &error, Rows &&last)
{
    std::lock_guard lock(mMutex);
    mRead += int(last.size());
    mPending.append(std::move(last));
    mFinished = true;
    mError = error;
    mChanged.notify_all();
}

void QueryFeed::setNote(const QString &note)
{
    std::lock_guard lock(mMutex);
    mNote = note;
}

QString QueryFeed::note() const
{
    std::lock_guard lock(mMutex);
    return mNote;
}

void QueryFeed::setInterrupt(std::function<void()> interrupt)
{
    std::lock_guard lock(mMutex);
    mInterrupt = std::move(interrupt);
    if (mInterrupt && stopping())
        mInterrupt();
}

bool QueryFeed::waitFor(int rows, int ms)
{
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mFinished || (mHasRecord && mRead >= rows); });
}

void QueryFeed::waitForMore(int ms)
{
    std::unique_lock lock(mMutex);
    mChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mFinished || !mPending.isEmpty(); });
}

QueryFeed::Rows QueryFeed::take(bool *finished, int most)
{
    std::lock_guard lock(mMutex);
    Rows rows;
    if (most < 0 || most >= mPending.size()) {
        rows = std::exchange(mPending, {});
    } else {
        rows = mPending.first(most);
        mPending = mPending.mid(most);
    }
    if (finished)
        *finished = mFinished && mPending.isEmpty();
    return rows;
}

void QueryFeed::cancel()
{
    // Under the lock, so the interrupt never reaches the worker's next statement; it returns at
    // once (sqlite3_interrupt, or a PostgreSQL request handed to a thread of its own).
    std::lock_guard lock(mMutex);
    mStop.store(true);
    if (mInterrupt)
        mInterrupt();
}

bool QueryFeed::hasRecord() const
{
    std::lock_guard lock(mMutex);
    return mHasRecord;
}

QSqlRecord QueryFeed::record() const
{
    std::lock_guard lock(mMutex);
    return mRecord;
}

int QueryFeed::rowsRead() const
{
    std::lock_guard lock(mMutex);
    return mRead;
}

bool QueryFeed::finished() const
{
    std::lock_guard lock(mMutex);
    return mFinished;
}

bool QueryFeed::drained() const
{
    std::lock_guard lock(mMutex);
    return mFinished && mPending.isEmpty();
}

QString QueryFeed::error() const
{
    std::lock_guard lock(mMutex);
    return mError;
}

namespace {

// What a worker's connection is opened with: the caller's connection's settings.
struct Source {
    QString driver, database, host, user, password, options;
    int port = -1;

    bool operator==(const Source &) const = default;
};

Source sourceOf(const QSqlDatabase &db)
{
    return {db.driverName(), db.databaseName(), db.hostName(), db.userName(), db.password(), db.connectOptions(), db.port()};
}

template <typename T>
T *handleOf(const QSqlDriver *driver, std::initializer_list<const char *> names)
{
    const QVariant h = driver ? driver->handle() : QVariant();
    if (!h.isValid())
        return nullptr;
    for (const char *name : names)
        if (qstrcmp(h.typeName(), name) == 0)
            return *static_cast<T *const *>(h.constData());
    return nullptr;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    return handleOf<sqlite3>(db.driver(), {"sqlite3*"});
}

PGconn *postgresHandle(const QSqlDatabase &db)
{
    return handleOf<PGconn>(db.driver(), {"PGconn*", "pg_conn*"});
}

// A PostgreSQL cancel request opens a new connection to the server and waits for its answer:
// a server that stopped answering holds it as long as it does, an unreachable host until the
// system's TCP timeout (minutes). So each request is sent from a thread of its own that nobody
// waits for; it holds only the request (freed by whoever lets go of it last) and ends with the
// answer, the connect's failure or the process. What it was meant to stop is dealt with
// without it: the worker's session a cancel was sent to is closed once its statement returns.
using CancelRequest = std::shared_ptr<PGcancel>;

CancelRequest cancelRequest(PGconn *c)
{
    return CancelRequest(PQgetCancel(c), [](PGcancel *r) { PQfreeCancel(r); });
}

std::atomic<int> &cancelsUnderway()
{
    static std::atomic<int> n{0};
    return n;
}

// Past this many requests still waiting for their servers a new one is dropped rather than
// add a thread: those servers do not answer, and the statement's session is closed when it
// returns all the same.
constexpr int kMostCancelsUnderway = 16;

void sendCancel(CancelRequest request)
{
    if (!request)
        return;
    if (cancelsUnderway().fetch_add(1) >= kMostCancelsUnderway) {
        cancelsUnderway().fetch_sub(1);
        return;
    }
    try {
        std::thread([request = std::move(request)] {
            char why[256];
            PQcancel(request.get(), why, int(sizeof why));
            cancelsUnderway().fetch_sub(1);
        }).detach();
    } catch (const std::system_error &) {
        cancelsUnderway().fetch_sub(1);
    }
}

struct Job {
    Source source;
    bool readOnly = false;
    QString sql;
    QVariantList values;
    std::shared_ptr<QueryFeed> feed;
};

// The statements waiting for a worker, and the workers that take them. A statement never goes
// back to the caller's thread when every worker is busy (four grids still reading years of
// rows): it waits for the first worker free, and its caller waits with the program running,
// behind the progress with 取消, as for any statement. A worker whose statement was cancelled
// and has not returned yet (a server that does not answer) does not count as busy: the next
// statement gets a new worker rather than wait for it.
class Worker;
struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended; // a worker has left its loop
    std::deque<Job> jobs;
    size_t idle = 0;
    bool quit = false;
    bool programEnding = false;
    bool endRoutineAdded = false;
    int numbered = 0;
    std::vector<std::unique_ptr<Worker>> workers;
    // Workers left behind by stop(), still inside a statement; their threads run on alone and
    // their objects are kept for them.
    std::vector<std::unique_ptr<Worker>> abandoned;

    void stop(std::chrono::milliseconds wait);
};

// Never destroyed: a worker left behind at the program's end may come back to it at any time
// until the process is gone.
Pool &pool()
{
    static Pool *p = new Pool;
    return *p;
}

// One thread with one connection per kind of session, kept between statements: opening a
// PostgreSQL session for every 查询 would cost more than many a statement.
class Worker
{
public:
    explicit Worker(int number)
        : mSessions{{QStringLiteral("background-query-%1").arg(number), {}},
                    {QStringLiteral("background-query-%1-readonly").arg(number), {}}},
          mThread([this] { loop(); })
    {
    }

    ~Worker()
    {
        if (mThread.joinable())
            mThread.join();
    }

    // Under the pool's lock: the statement it runs now, whether it has left its loop.
    const std::shared_ptr<QueryFeed> &current() const { return mCurrent; }
    bool ended() const { return mEnded; }
    // Under the pool's lock: the thread goes on alone, and nobody waits for it.
    void abandon()
    {
        mAbandoned = true;
        mThread.detach();
    }

private:
    struct Session {
        QString name;
        Source source;
    };

    void loop()
    {
        Pool &p = pool();
        for (;;) {
            Job job;
            {
                std::unique_lock lock(p.mutex);
                ++p.idle;
                p.wake.wait(lock, [&p] { return p.quit || !p.jobs.empty(); });
                --p.idle;
                if (p.quit)
                    break;
                job = std::move(p.jobs.front());
                p.jobs.pop_front();
                mCurrent = job.feed;
            }
            run(job);
            std::lock_guard lock(p.mutex);
            mCurrent.reset();
            if (mAbandoned) {
                // Left behind at the program's end: what remains of the program is not touched.
                if (p.programEnding)
                    return;
                break;
            }
        }
        for (Session &s : mSessions)
            closeSession(s);
        std::lock_guard lock(p.mutex);
        mEnded = true;
        p.ended.notify_all();
    }

    static void closeSession(const Session &s)
    {
        if (!QSqlDatabase::contains(s.name))
            return;
        QSqlDatabase::database(s.name, false).close();
        QSqlDatabase::removeDatabase(s.name);
    }

    static QSqlDatabase connection(Session &s, const Source &source, bool readOnly, QString *error)
    {
        if (QSqlDatabase::contains(s.name)) {
            QSqlDatabase db = QSqlDatabase::database(s.name, false);
            if (s.source == source && db.isOpen())
                return db;
            db = QSqlDatabase();
            closeSession(s);
        }
        s.source = source;
        QSqlDatabase db = QSqlDatabase::addDatabase(source.driver, s.name);
        db.setDatabaseName(source.database);
        db.setHostName(source.host);
        db.setUserName(source.user);
        db.setPassword(source.password);
        db.setConnectOptions(source.options);
        if (source.port > 0)
            db.setPort(source.port);
        if (readOnly) {
            if (!ReadOnlyQuery::open(db, error))
                return {};
        } else if (!db.open()) {
            *error = db.lastError().text();
            return {};
        }
        QSqlQuery q(db);
        if (source.driver == u"QSQLITE") {
            // Only reads go this way; a large grouping may sort on a second thread, as on the
            // program's own connection.
            q.exec(QStringLiteral("PRAGMA query_only = ON"));
            q.exec(QStringLiteral("PRAGMA threads=2"));
        } else {
            q.exec(QStringLiteral("SET client_min_messages TO warning"));
        }
        return db;
    }

    struct Outcome {
        std::optional<QString> failure; // the statement did not run, and why
        bool cancelSent = false;
    };

    // Runs the job on `db`: the feed is finished then, unless the statement did not run.
    static Outcome runOn(const QSqlDatabase &db, const Job &job)
    {
        QueryFeed &feed = *job.feed;
        Outcome out;
        auto cancelSent = std::make_shared<std::atomic_bool>(false);
        if (sqlite3 *h = sqliteHandle(db)) {
            feed.setInterrupt([h] { sqlite3_interrupt(h); });
        } else if (PGconn *c = postgresHandle(db)) {
            if (CancelRequest request = cancelRequest(c))
                feed.setInterrupt([request, cancelSent] {
                    cancelSent->store(true);
                    sendCancel(request);
                });
        }
        const auto read = [&](QSqlDatabase on) {
            QSqlQuery q(on);
            if (feed.stopping() || BackgroundQuery::runAndRead(q, job.sql, job.values, feed))
                return DbResult::success();
            const QString text = q.lastError().text();
            out.failure = text.isEmpty() ? QStringLiteral("query failed") : text;
            return DbResult::failure(*out.failure);
        };
        const DbResult r = job.readOnly ? ReadOnlyQuery::inTransaction(db, read) : read(db);
        if (!r && !out.failure)
            out.failure = r.reason.isEmpty() ? QStringLiteral("query failed") : r.reason; // its transaction did not start
        feed.setInterrupt({});
        out.cancelSent = cancelSent->load();
        if (feed.stopping()) {
            out.failure.reset();
            if (!feed.finished())
                feed.finish();
        }
        return out;
    }

    void run(const Job &job)
    {
        QueryFeed &feed = *job.feed;
        if (feed.stopping()) {
            // Cancelled while it waited for a worker.
            feed.finish();
            return;
        }
        Session &session = mSessions[job.readOnly ? 1 : 0];
        const quint64 losses = DatabaseLink::losses();
        for (int attempt = 0;; ++attempt) {
            QString error;
            QSqlDatabase db = connection(session, job.source, job.readOnly, &error);
            if (!db.isValid() || !db.isOpen()) {
                // The window's own connection may be fine: the box says this one could not be opened.
                const QString note = DatabaseLink::takeNote();
                feed.setNote(note.isEmpty() ? DatabaseLink::cannotConnectNote(error) : note);
                feed.finish(error.isEmpty() ? QStringLiteral("no connection") : error);
                return;
            }
            const Outcome o = runOn(db, job);
            db = QSqlDatabase();
            // A cancel that reaches the server just after the statement ended would stop the
            // next statement of this session instead: a session a cancel was sent to is not
            // used again.
            if (o.cancelSent)
                closeSession(session);
            if (!o.failure) {
                if (attempt > 0)
                    DatabaseLink::takeNote();
                return;
            }
            // A read-only run the lost connection broke (inside its transaction, where the link
            // runs nothing again by itself) runs once more on a new session, as
            // ReadOnlyQuery::run does; it had read nothing.
            if (job.readOnly && attempt == 0 && DatabaseLink::losses() != losses)
                continue;
            // The link's word on a lost connection belongs to this thread; it goes with the
            // error to the window that reports it.
            feed.setNote(DatabaseLink::takeNote());
            feed.finish(*o.failure);
            return;
        }
    }

    Session mSessions[2]; // Program, ReadOnly
    std::shared_ptr<QueryFeed> mCurrent;
    bool mEnded = false;
    bool mAbandoned = false;
    std::thread mThread;
};

// A few workers at most, each with its connections: a window's grids each reading the rest of
// a long result at once. Past them a statement waits for the first one free. Workers stuck in
// a cancelled statement are not counted, up to a bound.
constexpr size_t kWorkers = 4;
constexpr size_t kMostWorkers = 12;

// How long the program's end waits for the workers to come back from their statements once
// cancelled: a server that answers stops a statement in milliseconds.
constexpr std::chrono::milliseconds kEndWait{1000};

void Pool::stop(std::chrono::milliseconds wait)
{
    std::vector<std::unique_ptr<Worker>> stopping;
    {
        std::lock_guard lock(mutex);
        quit = true;
        for (const std::unique_ptr<Worker> &w : workers)
            if (w->current())
                w->current()->cancel();
        for (Job &job : jobs) {
            job.feed->cancel();
            job.feed->finish();
        }
        jobs.clear();
        stopping.swap(workers);
    }
    wake.notify_all();
    {
        std::unique_lock lock(mutex);
        ended.wait_for(lock, wait, [&] {
            return std::all_of(stopping.begin(), stopping.end(), [](const std::unique_ptr<Worker> &w) { return w->ended(); });
        });
        // A worker inside a statement its server does not end (no answer to the cancel) is
        // left to run on alone rather than hold the caller, the program's end above all.
        for (std::unique_ptr<Worker> &w : stopping)
            if (!w->ended()) {
                w->abandon();
                abandoned.push_back(std::move(w));
            }
        quit = false;
    }
    // Joins the workers that came back.
    stopping.clear();
}

void stopWorkers()
{
    {
        std::lock_guard lock(pool().mutex);
        pool().programEnding = true;
    }
    pool().stop(kEndWait);
}

} // namespace

namespace BackgroundQuery {

bool usable(const QSqlDatabase &db, Session session)
{
    if (!db.isValid() || !db.isOpen())
        return false;
    const bool sqlite = db.driverName() == u"QSQLITE";
    if (sqlite) {
        const QString file = db.databaseName();
        if (file.isEmpty() || file == u":memory:" || file.contains(u"mode=memory"))
            return false;
    }
    if (session == Session::ReadOnly)
        return sqlite || db.driverName() == u"QPSQL";
    if (db.connectionName() != QLatin1String(QSqlDatabase::defaultConnection))
        return false;
    // The program's own transaction: its rows are its own until it commits.
    if (Transaction::isOpen(db))
        return false;
    if (sqlite) {
        sqlite3 *h = sqliteHandle(db);
        return h && sqlite3_get_autocommit(h) != 0;
    }
    if (db.driverName() == u"QPSQL") {
        const PGconn *c = postgresHandle(db);
        if (!c)
            return false;
        // A statement whose rows were all read but whose result Qt still holds keeps the
        // session "active" until the next statement: that says nothing of what the session
        // sees. Only a transaction does, open or failed.
        const PGTransactionStatusType status = PQtransactionStatus(c);
        return status == PQTRANS_IDLE || status == PQTRANS_ACTIVE;
    }
    return false;
}

void interrupt(const QSqlDatabase &db)
{
    // SQLite makes each row as it is stepped to, so a read that stops there stops the
    // statement; its interrupt would also stop the next statement of a connection on which
    // another one is still open.
    if (PGconn *c = postgresHandle(db))
        sendCancel(cancelRequest(c));
}

std::shared_ptr<QueryFeed> start(const QSqlDatabase &db, const QString &sql, const QVariantList &values, Session session)
{
    Job job{sourceOf(db), session == Session::ReadOnly, sql, values, std::make_shared<QueryFeed>()};
    std::shared_ptr<QueryFeed> feed = job.feed;
    Pool &p = pool();
    {
        std::lock_guard lock(p.mutex);
        p.jobs.push_back(std::move(job));
        const auto working = size_t(std::count_if(p.workers.begin(), p.workers.end(), [](const std::unique_ptr<Worker> &w) {
            return !(w->current() && w->current()->stopping());
        }));
        if (p.idle < p.jobs.size() && working < kWorkers && p.workers.size() < kMostWorkers) {
            if (!p.endRoutineAdded && QCoreApplication::instance()) {
                p.endRoutineAdded = true;
                qAddPostRoutine(stopWorkers);
            }
            p.workers.push_back(std::make_unique<Worker>(++p.numbered));
        }
    }
    p.wake.notify_one();
    return feed;
}

void stop(int waitMs)
{
    pool().stop(std::chrono::milliseconds(waitMs));
}

bool runAndRead(QSqlQuery &q, const QString &sql, const QVariantList &values, QueryFeed &feed,
                const std::function<bool()> &pass)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return false;
    read(q, feed, pass);
    return true;
}

void read(QSqlQuery &q, QueryFeed &feed, const std::function<bool()> &pass)
{
    feed.setRecord(q.record());
    const int columns = q.record().count();
    // The first rows go at once, so a grid shows them; later blocks are larger, and at least
    // as many as a grid measures for its widths, so appending them stays cheap.
    constexpr int kFirstBlock = 256;
    constexpr int kBlock = 4096;
    constexpr int kFewest = 128;
    constexpr int kFlushMs = 50;
    // Each block is a few large arrays (RowStore), not a heap block per value.
    RowStore::Builder block(columns, kFirstBlock);
    int blockRows = kFirstBlock;
    QElapsedTimer since;
    since.start();
    int sinceAsked = 0;
    while (!feed.stopping() && q.next()) {
        // A full block goes once the next row is there: the last rows then always come with
        // the end of the reading.
        if (block.rowCount() >= blockRows || (block.rowCount() >= kFewest && since.elapsed() >= kFlushMs)) {
            feed.add(block.take());
            if (blockRows != kBlock) {
                blockRows = kBlock;
                block = RowStore::Builder(columns, kBlock);
            }
            since.restart();
        }
        for (int c = 0; c < columns; ++c)
            block.add(q.value(c));
        block.endRow();
        if (pass && ++sinceAsked == 64) {
            sinceAsked = 0;
            if (!pass())
                feed.cancel();
        }
    }
    QString error;
    if (!feed.stopping() && q.lastError().isValid())
        error = q.lastError().text();
    feed.finish(error, block.take());
}

} // namespace BackgroundQuery
