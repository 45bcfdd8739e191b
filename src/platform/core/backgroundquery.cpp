#include "platform/core/backgroundquery.h"

#include "platform/core/databaselink.h"
#include "platform/core/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <deque>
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

struct Job {
    Source source;
    QString sql;
    QVariantList values;
    std::shared_ptr<QueryFeed> feed;
};

// The statements waiting for a worker, and the workers that take them. A statement never goes
// back to the caller's thread when every worker is busy (four grids still reading years of
// rows): it waits for the first worker free, and its caller waits with the program running,
// behind the progress with 取消, as for any statement.
class Worker;
struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    size_t idle = 0;
    bool quit = false;
    std::vector<std::unique_ptr<Worker>> workers;

    ~Pool() { stop(); }
    // Stops the statements running and waiting, and the workers.
    void stop();
};

Pool &pool();

// One thread with one connection, kept between statements: opening a PostgreSQL session for
// every 查询 would cost more than many a statement.
class Worker
{
public:
    explicit Worker(int number)
        : mName(QStringLiteral("background-query-%1").arg(number)), mThread([this] { loop(); })
    {
    }

    ~Worker() { mThread.join(); }

    // The statement it runs now; under the pool's lock.
    const std::shared_ptr<QueryFeed> &current() const { return mCurrent; }

private:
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
        }
        closeConnection();
    }

    void closeConnection()
    {
        if (!QSqlDatabase::contains(mName))
            return;
        QSqlDatabase::database(mName, false).close();
        QSqlDatabase::removeDatabase(mName);
    }

    QSqlDatabase connection(const Source &source, QString *error)
    {
        if (QSqlDatabase::contains(mName)) {
            QSqlDatabase db = QSqlDatabase::database(mName, false);
            if (mSource == source && db.isOpen())
                return db;
            db = QSqlDatabase();
            closeConnection();
        }
        mSource = source;
        QSqlDatabase db = QSqlDatabase::addDatabase(source.driver, mName);
        db.setDatabaseName(source.database);
        db.setHostName(source.host);
        db.setUserName(source.user);
        db.setPassword(source.password);
        db.setConnectOptions(source.options);
        if (source.port > 0)
            db.setPort(source.port);
        if (!db.open()) {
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

    void run(const Job &job)
    {
        QueryFeed &feed = *job.feed;
        if (feed.stopping()) {
            // Cancelled while it waited for a worker.
            feed.finish();
            return;
        }
        QString error;
        QSqlDatabase db = connection(job.source, &error);
        if (!db.isValid() || !db.isOpen()) {
            // The window's own connection may be fine: the box says this one could not be opened.
            const QString note = DatabaseLink::takeNote();
            feed.setNote(note.isEmpty() ? DatabaseLink::cannotConnectNote(error) : note);
            feed.finish(error.isEmpty() ? QStringLiteral("no connection") : error);
            return;
        }
        PGcancel *pgCancel = nullptr;
        auto cancelSent = std::make_shared<std::atomic_bool>(false);
        if (sqlite3 *h = sqliteHandle(db)) {
            feed.setInterrupt([h] { sqlite3_interrupt(h); });
        } else if (PGconn *c = postgresHandle(db)) {
            pgCancel = PQgetCancel(c);
            if (pgCancel)
                feed.setInterrupt([pgCancel, cancelSent] {
                    cancelSent->store(true);
                    char why[256];
                    PQcancel(pgCancel, why, int(sizeof why));
                });
        }
        {
            QSqlQuery q(db);
            if (feed.stopping() || !BackgroundQuery::runAndRead(q, job.sql, job.values, feed)) {
                // The link's word on a lost connection belongs to this thread; it goes with the
                // error to the window that reports it.
                const QString text = feed.stopping() ? QString() : q.lastError().text();
                feed.setNote(DatabaseLink::takeNote());
                feed.finish(feed.stopping() ? QString() : (text.isEmpty() ? QStringLiteral("query failed") : text));
            }
        }
        feed.setInterrupt({});
        if (pgCancel)
            PQfreeCancel(pgCancel);
        // A cancel that reaches the server just after the statement ended would stop the next
        // statement of this session instead: a session a cancel was sent to is not used again.
        if (cancelSent->load()) {
            db = QSqlDatabase();
            closeConnection();
        }
    }

    QString mName;
    Source mSource;
    std::shared_ptr<QueryFeed> mCurrent;
    std::thread mThread;
};

// A few workers at most, each with its connection: a window's grids each reading the rest of a
// long result at once. Past them a statement waits for the first one free.
constexpr size_t kWorkers = 4;

Pool &pool()
{
    static Pool p;
    return p;
}

void Pool::stop()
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
    stopping.clear();
    std::lock_guard lock(mutex);
    quit = false;
}

void stopWorkers()
{
    pool().stop();
}

} // namespace

namespace BackgroundQuery {

bool usable(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || db.connectionName() != QLatin1String(QSqlDatabase::defaultConnection))
        return false;
    // The program's own transaction: its rows are its own until it commits.
    if (Transaction::isOpen(db))
        return false;
    if (db.driverName() == u"QSQLITE") {
        const QString file = db.databaseName();
        if (file.isEmpty() || file == u":memory:" || file.contains(u"mode=memory"))
            return false;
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
    if (PGconn *c = postgresHandle(db)) {
        if (PGcancel *cancel = PQgetCancel(c)) {
            char why[256];
            PQcancel(cancel, why, int(sizeof why));
            PQfreeCancel(cancel);
        }
    }
}

std::shared_ptr<QueryFeed> start(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    Job job{sourceOf(db), sql, values, std::make_shared<QueryFeed>()};
    std::shared_ptr<QueryFeed> feed = job.feed;
    Pool &p = pool();
    {
        std::lock_guard lock(p.mutex);
        p.jobs.push_back(std::move(job));
        if (p.idle < p.jobs.size() && p.workers.size() < kWorkers) {
            if (p.workers.empty() && QCoreApplication::instance())
                qAddPostRoutine(stopWorkers);
            p.workers.push_back(std::make_unique<Worker>(int(p.workers.size()) + 1));
        }
    }
    p.wake.notify_one();
    return feed;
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
