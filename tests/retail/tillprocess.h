#pragma once

#include <QList>
#include <QProcess>
#include <QStringList>

#include <memory>

class TestDatabase;

// A till (tests/tools/pharmacy_till) run as a process of its own against a test database.
class TillProcess
{
public:
    // rows: "goods:stockrow" pairs the till sells from.
    TillProcess(const TestDatabase &db, const QStringList &rows, const QStringList &extraArgs);
    ~TillProcess();

    bool start(QString *error);
    // Waits until the till has connected and said "ready".
    bool waitReady(int timeoutMs);
    // Lets a till started with --wait-go begin.
    void go();
    // Waits for the till to end by itself.
    bool finish(int timeoutMs);
    // Waits until the till has reported `saves` saves (ok, refused or failed).
    bool waitForSaves(int saves, int timeoutMs);
    void kill(); // SIGKILL
    bool running() const;

    // Waits for every till to end by itself, reading all of them meanwhile (a till whose output
    // nobody reads would stall on a full pipe). False when one is still running at the deadline
    // or ended with an error.
    static bool finishAll(const QList<TillProcess *> &tills, int timeoutMs);

    // What the till said so far.
    int ok() const { return mOk; }
    int refused() const { return mRefused; }
    QStringList failures() const { return mFailures; }
    QList<double> okMicros() const { return mOkMicros; }
    QList<double> allMicros() const { return mAllMicros; }
    QStringList okNumbers() const { return mOkNumbers; }
    QString errors() const { return mStderr; }

private:
    void read();

    std::unique_ptr<QProcess> mProcess;
    QStringList mArgs;
    QByteArray mPending;
    QString mStderr;
    bool mReady = false;
    int mOk = 0, mRefused = 0;
    QStringList mFailures, mOkNumbers;
    QList<double> mOkMicros, mAllMicros;
};

// Median, 99th percentile and maximum of samples (0 when there are none).
struct LatencySummary {
    double median = 0, p99 = 0, max = 0;
};
LatencySummary summarize(QList<double> samples);
