#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <ctime>
#include <functional>

// The calling thread's own time: what it spent running, and what it spent ready to run while a
// loaded machine gave the cores to others (0 where the system does not tell it). Work that
// keeps the event loop from turning spends the first; a wait that blocks the thread spends
// neither.
namespace ThreadTime {

inline qint64 runningMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

inline qint64 waitingForCoreMs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() / 1000000 : 0;
}

} // namespace ThreadTime

// Counts the event loop's turns while it runs and the longest time between two of them: a step
// that keeps the loop from turning (a frozen window, a clock that stands) shows as a long gap.
// `onTurn` runs at every turn (a test cancels a progress dialog from there).
class StallWatch
{
public:
    explicit StallWatch(std::function<void()> onTurn = {}) : mOnTurn(std::move(onTurn))
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        mTimer.setInterval(2);
        QObject::connect(&mTimer, &QTimer::timeout, &mTimer, [this] { turn(); });
        mSince.start();
        mClock.start();
        mQueuedAtStart = ThreadTime::waitingForCoreMs();
        mTimer.start();
    }

    // Ends the watch: the time since the last turn counts as a gap too.
    void stop()
    {
        if (!mTimer.isActive())
            return;
        mTimer.stop();
        mLongest = qMax(mLongest, mSince.elapsed());
        mNotQueuedMs = mClock.elapsed() - (ThreadTime::waitingForCoreMs() - mQueuedAtStart);
    }

    int turns() const { return mTurns; }
    qint64 longestGapMs() const { return mLongest; }
    // The watch's time on the clock, less what the thread spent waiting for a core (after stop()).
    qint64 notQueuedMs() const { return mNotQueuedMs; }

private:
    void turn()
    {
        ++mTurns;
        mLongest = qMax(mLongest, mSince.restart());
        if (mOnTurn)
            mOnTurn();
    }

    QTimer mTimer;
    QElapsedTimer mSince;
    QElapsedTimer mClock;
    std::function<void()> mOnTurn;
    int mTurns = 0;
    qint64 mLongest = 0;
    qint64 mQueuedAtStart = 0;
    qint64 mNotQueuedMs = -1;
};
