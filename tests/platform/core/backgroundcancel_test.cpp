#include "testdb.h"
#include "testregistry.h"

#include "platform/core/backgroundquery.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A TCP door to the test server that can be made to stop answering: until freeze() it passes
// every connection on to the server; afterwards it accepts new connections and never answers
// them (a server stopped in its tracks, as seen by a cancel request), while the connections
// passed on before go on working. Held connections are closed `hold` after the freeze, so code
// that waits for their answer ends at last and the test can fail instead of hanging.
class FrozenDoor
{
public:
    FrozenDoor(const QString &host, int port) : mHost(host), mPort(port)
    {
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(mListen, 16) != 0
            || ::getsockname(mListen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        mOwnPort = ntohs(a.sin_port);
        if (::pipe(mWake) != 0)
            return;
        mThread = std::thread([this] { loop(); });
    }

    ~FrozenDoor()
    {
        mQuit = true;
        if (mWake[1] >= 0 && ::write(mWake[1], "x", 1) < 0) {
        }
        if (mThread.joinable())
            mThread.join();
        for (int fd : {mListen, mWake[0], mWake[1]})
            if (fd >= 0)
                ::close(fd);
    }

    int port() const { return mOwnPort; }

    void freeze(std::chrono::seconds hold)
    {
        std::lock_guard lock(mMutex);
        mFrozenUntil = std::chrono::steady_clock::now() + hold;
        mFrozen = true;
    }

    // Connections accepted while frozen (the cancel requests that came).
    int held() const { return mHeldCount.load(); }

private:
    int connectUpstream() const
    {
        if (mHost.startsWith(u'/')) {
            const QByteArray path = QStringLiteral("%1/.s.PGSQL.%2").arg(mHost).arg(mPort).toLocal8Bit();
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            qstrncpy(u.sun_path, path.constData(), sizeof u.sun_path);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&u), sizeof u) == 0)
                return fd;
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(mPort));
        ::inet_pton(AF_INET, mHost.toLatin1().constData(), &a.sin_addr);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    void loop()
    {
        struct Pair {
            int a, b;
        };
        std::vector<Pair> pairs;
        std::vector<int> heldFds;
        while (!mQuit) {
            std::vector<pollfd> fds{{mListen, POLLIN, 0}, {mWake[0], POLLIN, 0}};
            for (const Pair &p : pairs) {
                fds.push_back({p.a, POLLIN, 0});
                fds.push_back({p.b, POLLIN, 0});
            }
            ::poll(fds.data(), nfds_t(fds.size()), 50);
            // Only the pairs polled just now have entries in `fds`; one accepted below waits
            // for the next round.
            const size_t polled = pairs.size();
            bool frozen;
            bool released;
            {
                std::lock_guard lock(mMutex);
                frozen = mFrozen;
                released = frozen && std::chrono::steady_clock::now() >= mFrozenUntil;
            }
            if (released) {
                for (int fd : heldFds)
                    ::close(fd);
                heldFds.clear();
            }
            if (fds[0].revents & POLLIN) {
                const int in = ::accept(mListen, nullptr, nullptr);
                if (in >= 0) {
                    if (frozen && !released) {
                        heldFds.push_back(in);
                        ++mHeldCount;
                    } else if (const int out = connectUpstream(); out >= 0) {
                        pairs.push_back({in, out});
                    } else {
                        ::close(in);
                    }
                }
            }
            std::vector<Pair> kept(pairs.begin() + qsizetype(polled), pairs.end());
            for (size_t i = 0; i < polled; ++i) {
                const pollfd &pa = fds[2 + 2 * i];
                const pollfd &pb = fds[3 + 2 * i];
                bool open = true;
                if (pa.revents & (POLLIN | POLLHUP | POLLERR))
                    open = pass(pairs[i].a, pairs[i].b);
                if (open && (pb.revents & (POLLIN | POLLHUP | POLLERR)))
                    open = pass(pairs[i].b, pairs[i].a);
                if (open) {
                    kept.push_back(pairs[i]);
                } else {
                    ::close(pairs[i].a);
                    ::close(pairs[i].b);
                }
            }
            pairs.swap(kept);
        }
        for (const Pair &p : pairs) {
            ::close(p.a);
            ::close(p.b);
        }
        for (int fd : heldFds)
            ::close(fd);
    }

    static bool pass(int from, int to)
    {
        char buf[16384];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0)
            return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buf + done, size_t(n - done));
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }

    QString mHost;
    int mPort;
    int mListen = -1;
    int mOwnPort = 0;
    int mWake[2] = {-1, -1};
    std::atomic<bool> mQuit{false};
    std::mutex mMutex;
    bool mFrozen = false;
    std::chrono::steady_clock::time_point mFrozenUntil;
    std::atomic<int> mHeldCount{0};
    std::thread mThread;
};

// Generous: a cancel that waits on the frozen server waits the whole hold.
constexpr auto kHold = std::chrono::seconds(6);
constexpr qint64 kPromptMs = 3000;

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Whether a statement sleeps on the test database's server (the statements run prepared, so
// their text is not what the server shows).
bool sleeping()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep' "
                                 "AND datname = current_database()"))
           && q.next() && q.value(0).toInt() > 0;
}

// The server ends the sleeping statements' sessions.
bool endSleepers()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE wait_event = 'PgSleep' "
                                 "AND datname = current_database()"));
}

} // namespace

// 取消, closing a window and the program's end never wait on the server: a PostgreSQL cancel
// request (a new connection to the server, waiting for its answer) goes on a thread of its own.
// The server here accepts the request's connection and never answers it.
class BackgroundCancelTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    FrozenDoor *mDoor = nullptr;
    QSqlDatabase mVia; // the test database through the door

private Q_SLOTS:
    void init()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("a SQLite interrupt never waits");
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        const QString server = mDb->settings().server;
        const qsizetype colon = server.lastIndexOf(u':');
        mDoor = new FrozenDoor(server.left(colon), server.mid(colon + 1).toInt());
        QVERIFY(mDoor->port() > 0);
        mVia = QSqlDatabase::cloneDatabase(mDb->db(), QStringLiteral("via-door"));
        mVia.setHostName(QStringLiteral("127.0.0.1"));
        mVia.setPort(mDoor->port());
        QVERIFY2(mVia.open(), qPrintable(mVia.lastError().text()));
    }

    void cleanup()
    {
        if (mVia.isValid())
            mVia.close();
        mVia = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("via-door"));
        delete mDoor;
        mDoor = nullptr;
        delete mDb;
        mDb = nullptr;
    }

    // A statement read beside the program (any 查询, and the universal query's read-only one):
    // 取消 at its progress, a window's close and a new 查询 all cancel its feed.
    void aFeedsCancelReturnsAtOnce_data()
    {
        QTest::addColumn<int>("session");
        QTest::newRow("program's session") << int(BackgroundQuery::Session::Program);
        QTest::newRow("read-only session") << int(BackgroundQuery::Session::ReadOnly);
    }

    void aFeedsCancelReturnsAtOnce()
    {
        QFETCH(int, session);
        const QString sql = QStringLiteral("SELECT pg_sleep(30) AS frozen_%1").arg(session);
        std::shared_ptr<QueryFeed> feed = BackgroundQuery::start(mVia, sql, {}, BackgroundQuery::Session(session));
        QVERIFY(waitUntil(sleeping, 10000));
        mDoor->freeze(kHold);

        QElapsedTimer t;
        t.start();
        feed->cancel();
        const qint64 ms = t.elapsed();
        QVERIFY2(ms < kPromptMs, qPrintable(QStringLiteral("cancel took %1 ms").arg(ms)));
        QVERIFY(waitUntil([&] { return mDoor->held() > 0; }, 5000));
        QVERIFY(!feed->finished());

        // Another statement gets a worker meanwhile.
        std::shared_ptr<QueryFeed> next = BackgroundQuery::start(mDb->db(), QStringLiteral("SELECT 7 AS n"), {});
        QVERIFY(next->waitFor(1, 10000));
        QCOMPARE(next->take().value(0, 0).toInt(), 7);

        // The server ends the statement at last: the worker drops it, finished as cancelled.
        QVERIFY(endSleepers());
        QVERIFY(waitUntil([&] { return feed->finished(); }, 10000));
        QCOMPARE(feed->error(), QString());
        QVERIFY(feed->cancelled());
    }

    // A statement read on the caller's connection (inside the program's transaction) stops its
    // rows with a cancel request too.
    void anInterruptReturnsAtOnce()
    {
        mDoor->freeze(kHold);
        QElapsedTimer t;
        t.start();
        BackgroundQuery::interrupt(mVia);
        const qint64 ms = t.elapsed();
        QVERIFY2(ms < kPromptMs, qPrintable(QStringLiteral("interrupt took %1 ms").arg(ms)));
        QVERIFY(waitUntil([&] { return mDoor->held() > 0; }, 5000));
    }

    // The program's end waits a short while for workers, and leaves behind one whose server
    // does not answer; statements started afterwards get new workers.
    void theEndLeavesAStuckWorkerBehind()
    {
        const QString sql = QStringLiteral("SELECT pg_sleep(30) AS frozen_end");
        std::shared_ptr<QueryFeed> feed = BackgroundQuery::start(mVia, sql, {}, BackgroundQuery::Session::Program);
        QVERIFY(waitUntil(sleeping, 10000));
        mDoor->freeze(kHold);
        QElapsedTimer t;
        t.start();
        BackgroundQuery::stop(300);
        const qint64 ms = t.elapsed();
        QVERIFY2(ms < kPromptMs, qPrintable(QStringLiteral("stop took %1 ms").arg(ms)));
        QVERIFY(feed->cancelled());

        std::shared_ptr<QueryFeed> next = BackgroundQuery::start(mDb->db(), QStringLiteral("SELECT 8 AS n"), {});
        QVERIFY(next->waitFor(1, 10000));
        QCOMPARE(next->take().value(0, 0).toInt(), 8);
        QVERIFY(endSleepers());
        QVERIFY(waitUntil([&] { return feed->finished(); }, 10000));
    }
};

#include "backgroundcancel_test.moc"
PHARMA_TEST(BackgroundCancelTest, BothEngines)
