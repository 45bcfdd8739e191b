#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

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
        mTimer.start();
    }

    // Ends the watch: the time since the last turn counts as a gap too.
    void stop()
    {
        if (!mTimer.isActive())
            return;
        mTimer.stop();
        mLongest = qMax(mLongest, mSince.elapsed());
    }

    int turns() const { return mTurns; }
    qint64 longestGapMs() const { return mLongest; }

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
    std::function<void()> mOnTurn;
    int mTurns = 0;
    qint64 mLongest = 0;
};
