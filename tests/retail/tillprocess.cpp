/*
 * Runs the pharmacy_till executable, found beside the test binary, as a child process and parses
 * its output one line at a time. The constructor turns the test database settings, the stock rows
 * and any extra arguments into the command line; start launches the process. read buffers stdout
 * and handles "ready" and "ok/refused/failed <micros> [number]" lines, updating counters and
 * latency samples. The wait, finish and kill methods pump the process and call read. summarize
 * reduces samples to median, p99 and max.
 */
#include "tillprocess.h"

#include "testdb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <algorithm>

TillProcess::TillProcess(const TestDatabase &db, const QStringList &rows, const QStringList &extraArgs)
{
    const ConnectionSettings &s = db.settings();
    mArgs << QStringLiteral("--database") << s.database;
    // An embedded database is reached through the data folder under the test base directory;
    // otherwise the till gets server and user. Rows are joined with commas, for example
    // "12:3,13:4".
    if (s.isEmbedded())
        mArgs << QStringLiteral("--data-dir") << QDir(db.baseDir()).filePath(QStringLiteral("data"));
    else
        mArgs << QStringLiteral("--server") << s.server << QStringLiteral("--user") << s.user;
    mArgs << QStringLiteral("--rows") << rows.join(u',') << extraArgs;
}

TillProcess::~TillProcess()
{
    // A till still running at destruction is killed and given up to 5 s to exit.
    if (mProcess && mProcess->state() != QProcess::NotRunning) {
        mProcess->kill();
        mProcess->waitForFinished(5000);
    }
}

bool TillProcess::start(QString *error)
{
    // Each start creates a new QProcess. Stderr is collected as it arrives, for error reports.
    mProcess = std::make_unique<QProcess>();
    mProcess->setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pharmacy_till")));
    mProcess->setArguments(mArgs);
    QObject::connect(mProcess.get(), &QProcess::readyReadStandardOutput, [this] { read(); });
    QObject::connect(mProcess.get(), &QProcess::readyReadStandardError,
                     [this] { mStderr += QString::fromUtf8(mProcess->readAllStandardError()); });
    mProcess->start();
    if (!mProcess->waitForStarted(10000)) {
        *error = mProcess->errorString();
        return false;
    }
    return true;
}

void TillProcess::read()
{
    // A trailing partial line stays in mPending until its newline arrives.
    mPending += mProcess->readAllStandardOutput();
    qsizetype nl;
    while ((nl = mPending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(mPending.left(nl));
        mPending.remove(0, nl + 1);
        const QStringList f = line.split(u' ');
        // "ready" has only one field, so it sets the flag and is then skipped by the size check
        // below.
        if (line == u"ready")
            mReady = true;
        if (f.size() < 2)
            continue;
        // The second field is taken as microseconds. f.value(2) gives an empty number when the
        // till sent none, and unknown tags are ignored. For example, "ok 1520 N1" adds one ok, the
        // number N1 and 1520 to both sample lists.
        const double us = f[1].toDouble();
        if (f[0] == u"ok") {
            ++mOk;
            mOkMicros << us;
            mAllMicros << us;
            mOkNumbers << f.value(2);
        } else if (f[0] == u"refused") {
            ++mRefused;
            mAllMicros << us;
        } else if (f[0] == u"failed") {
            mFailures << line;
            mAllMicros << us;
        }
    }
}

bool TillProcess::finish(int timeoutMs)
{
    // The process is drained after waiting so no late output is lost. Success means a normal exit
    // with code 0.
    if (mProcess->state() != QProcess::NotRunning)
        mProcess->waitForFinished(timeoutMs);
    read();
    mStderr += QString::fromUtf8(mProcess->readAllStandardError());
    return mProcess->state() == QProcess::NotRunning && mProcess->exitStatus() == QProcess::NormalExit && mProcess->exitCode() == 0;
}

bool TillProcess::waitReady(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!mReady) {
        if (deadline.hasExpired() || mProcess->state() == QProcess::NotRunning)
            return false;
        // max(1, …) keeps the wait positive, also when remainingTime reports -1 for a deadline
        // that never expires.
        mProcess->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        read();
    }
    return true;
}

void TillProcess::go()
{
    mProcess->write("go\n");
    mProcess->waitForBytesWritten(5000);
}

bool TillProcess::waitForSaves(int saves, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Every reported outcome counts toward saves. The method returns false if the deadline passes
    // or the till exits first.
    while (mOk + mRefused + int(mFailures.size()) < saves) {
        if (deadline.hasExpired() || mProcess->state() == QProcess::NotRunning)
            return false;
        mProcess->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        read();
    }
    return true;
}

bool TillProcess::running() const
{
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

bool TillProcess::finishAll(const QList<TillProcess *> &tills, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    bool ok = true;
    // Each running till is polled for 10 ms per turn, until all have stopped or the deadline
    // passes.
    for (;;) {
        bool anyRunning = false;
        for (TillProcess *t : tills) {
            if (!t->running())
                continue;
            anyRunning = true;
            t->mProcess->waitForFinished(10);
            t->read();
        }
        if (!anyRunning || deadline.hasExpired())
            break;
    }
    for (TillProcess *t : tills)
        ok = t->finish(0) && ok;
    return ok;
}

void TillProcess::kill()
{
    mProcess->kill();
    mProcess->waitForFinished(10000);
    // Picks up output the till wrote before it died.
    read();
}

// Samples are taken by value, so the sort leaves the caller's list alone. An empty list gives a
// default summary. With 10 samples the median is index 5, and p99 is index min(9, floor(9.9)) = 9.
LatencySummary summarize(QList<double> samples)
{
    LatencySummary s;
    if (samples.isEmpty())
        return s;
    std::sort(samples.begin(), samples.end());
    s.median = samples[samples.size() / 2];
    s.p99 = samples[std::min(samples.size() - 1, qsizetype(double(samples.size()) * 0.99))];
    s.max = samples.back();
    return s;
}
