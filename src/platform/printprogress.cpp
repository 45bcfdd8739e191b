#include "platform/printprogress.h"

#include "platform/core/filecommit.h"
#include "platform/core/reportdata.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// The dialog of a step just finished, up until the events run again (see the class).
// It needs no guard meanwhile: no box waits in an event loop until the events run again, and
// a guard left behind would keep its window from closing.
struct Lingering {
    QPointer<QProgressDialog> dialog;
    QPointer<QWidget> owner;
    quint64 generation = 0;

    void drop()
    {
        delete dialog.data();
        dialog.clear();
    }
};

Lingering &lingering()
{
    static Lingering l;
    return l;
}

} // namespace

PrintProgress::PrintProgress(QWidget *parent, int rows, const QString &title, int quietMs)
    : mOwner(parent ? parent : QApplication::activeWindow()), mQuietMs(quietMs)
{
    mSince.start();
    Lingering &left = lingering();
    if (left.dialog && left.owner == mOwner) {
        // The step before this one showed it: it stays up, with this step's figures.
        mGuard = std::make_unique<BoxGuard>(mOwner);
        mDialog = left.dialog;
        left.dialog.clear();
        mDialog->setRange(0, rows);
        mDialog->setValue(0);
    } else {
        left.drop();
        mGuard = std::make_unique<BoxGuard>(mOwner);
        mDialog = new QProgressDialog(QStringLiteral("正在准备打印页面..."), QStringLiteral("取消"), 0, rows, mOwner);
        mDialog->setObjectName(QStringLiteral("ReportProgress"));
        mDialog->setWindowModality(Qt::ApplicationModal);
        mDialog->setAutoClose(false);
        mDialog->setAutoReset(false);
        mDialog->setMinimumDuration(qMax(0, quietMs));
        mDialog->setValue(0);
    }
    mDialog->setWindowTitle(title);
}

PrintProgress::~PrintProgress()
{
    if (!mDialog)
        return;
    if (mDismissed || mSending || !mDialog->isVisible() || mDialog->wasCanceled() || !mOwner) {
        delete mDialog.data();
        return;
    }
    mGuard.reset();
    Lingering &left = lingering();
    left.drop();
    left.dialog = mDialog;
    left.owner = mOwner;
    const quint64 generation = ++left.generation;
    QTimer::singleShot(0, qApp, [generation] {
        if (lingering().generation == generation)
            lingering().drop();
    });
}

void PrintProgress::letEventsThrough()
{
    if (!mDialog->isVisible() && mSince.elapsed() < mQuietMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    mDialog->show();
    QCoreApplication::processEvents();
}

bool PrintProgress::update(int rowsDone, int pages)
{
    mDialog->setLabelText(QStringLiteral("正在准备打印页面：第 %1 页").arg(pages));
    mDialog->setValue(rowsDone);
    QCoreApplication::processEvents();
    return !mDialog->wasCanceled();
}

bool PrintProgress::reading(int rowsRead)
{
    mDialog->setLabelText(QStringLiteral("正在读取数据：%1 行").arg(rowsRead));
    letEventsThrough();
    return !mDialog->wasCanceled();
}

bool PrintProgress::querying()
{
    mDialog->setLabelText(QStringLiteral("正在查询…"));
    letEventsThrough();
    return !mDialog->wasCanceled();
}

bool PrintProgress::sorting()
{
    mDialog->setLabelText(QStringLiteral("正在排序…"));
    letEventsThrough();
    return !mDialog->wasCanceled();
}

bool PrintProgress::writing()
{
    mDialog->setLabelText(QStringLiteral("正在写入文件..."));
    mDialog->setRange(0, 0);
    letEventsThrough();
    return !mDialog->wasCanceled();
}

bool PrintProgress::counted(const QString &text, int done, int rows)
{
    if (mDialog->maximum() != rows)
        mDialog->setRange(0, rows);
    mDialog->setLabelText(text);
    mDialog->setValue(qMin(done, rows));
    letEventsThrough();
    return !mDialog->wasCanceled();
}

bool PrintProgress::copying(int rowsDone, int rows)
{
    return counted(QStringLiteral("正在整理数据：%1 / %2 行").arg(rowsDone).arg(rows), rowsDone, rows);
}

bool PrintProgress::exporting(int rowsDone, int rows)
{
    return counted(QStringLiteral("正在导出：%1 行").arg(rowsDone), rowsDone, rows);
}

void PrintProgress::step(const QString &text)
{
    mDialog->setLabelText(text);
    mDialog->setRange(0, 0);
    mDialog->show();
}

bool PrintProgress::waitForEarlierWrite(QWidget *parent, const QString &file, const QString &title)
{
    if (!FileCommit::busyHere(file))
        return true;
    PrintProgress progress(parent, 0, title);
    progress.step(QStringLiteral("正在结束上一次的写入..."));
    return progress.waitFor([&file] { return !FileCommit::busyHere(file); });
}

bool PrintProgress::waitFor(const std::function<bool()> &done)
{
    mDialog->setRange(0, 0);
    mDialog->show();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || mDialog->wasCanceled())
            loop.quit();
    });
    QObject::connect(mDialog.data(), &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    poll.start(15);
    if (!done())
        loop.exec();
    return !mDialog->wasCanceled() || done();
}

namespace {

// Text laid out on a thread keeps using that thread's fonts when it is painted on another: the
// fonts' faces are closed when the thread ends (an idle pooled thread ends after 30 s), and
// painting or a PDF written afterwards crashed. These threads never end while the program runs.
QThreadPool *textThreads()
{
    static QThreadPool *const threads = [] {
        auto *pool = new QThreadPool;
        pool->setExpiryTimeout(-1);
        return pool;
    }();
    return threads;
}

} // namespace

bool PrintProgress::runBeside(std::function<void()> work, std::function<void()> abandoned)
{
    return runOn(QThreadPool::globalInstance(), std::move(work), std::move(abandoned));
}

bool PrintProgress::layOutBeside(std::function<void()> work)
{
    return runOn(textThreads(), std::move(work), {});
}

bool PrintProgress::runOn(QThreadPool *threads, std::function<void()> work, std::function<void()> abandoned)
{
    enum : int { Running, Done, Abandoned };
    // Shared with the worker: whichever of the two comes second undoes an abandoned job.
    auto state = std::make_shared<std::atomic<int>>(Running);
    threads->start([state, work = std::move(work), abandoned] {
        work();
        if (state->exchange(Done) == Abandoned && abandoned)
            abandoned();
    });
    if (waitFor([&state] { return state->load() == Done; }))
        return true;
    if (state->exchange(Abandoned) == Done && abandoned)
        abandoned();
    return false;
}

void PrintProgress::sending()
{
    mSending = true;
    mDialog->setCancelButton(nullptr);
    mDialog->setLabelText(QStringLiteral("正在打印..."));
}

PrintPacer::PrintPacer(QWidget *parent, int quietMs, const QString &title)
    : mParent(parent), mTitle(title), mQuietMs(quietMs)
{
    mStarted.start();
    mSlice.start();
}

PrintProgress &PrintPacer::progress()
{
    if (!mProgress)
        mProgress.emplace(mParent, 0, mTitle, int(qMax<qint64>(0, mQuietMs - mStarted.elapsed())));
    return *mProgress;
}

bool PrintPacer::pass(const std::function<bool(PrintProgress &)> &report)
{
    // Without a quiet time the progress shows at the first pass.
    if ((mProgress || mQuietMs > 0) && mSlice.elapsed() < PrintProgress::kSliceMs)
        return true;
    const bool go = report(progress());
    mSlice.restart();
    return go;
}

bool PrintPacer::runBeside(std::function<void()> work, const std::function<bool(PrintProgress &)> &report)
{
    auto done = std::make_shared<QSemaphore>();
    QThreadPool::globalInstance()->start([done, work = std::move(work)] {
        work();
        done->release();
    });
    // A job of a few milliseconds is simply waited for (unless the progress is to show at once).
    do {
        if (!pass(report))
            return false;
    } while (!done->tryAcquire(1, PrintProgress::kSliceMs / 4));
    // 取消 pressed as the work ended still leaves things as they were.
    return !(mProgress && mProgress->wasCanceled());
}

bool PrintPacer::readAll(QAbstractItemModel &model)
{
    return fetchAllRows(model, [&] { return pass([&model](PrintProgress &p) { return p.reading(model.rowCount()); }); });
}
