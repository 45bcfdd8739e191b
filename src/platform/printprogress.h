#pragma once

#include "platform/boxguard.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QThreadPool;

// The progress dialog of a long print or export ("打印" or "导出"), with "取消": the program
// keeps running between its steps. While it is up, the window that prints stays and does not
// print again.
//
// The steps of one printout (reading the rows, filling the template, laying out the pages,
// writing them) each have a progress of their own, one straight after the other. A dialog
// that was showing stays up until the program next handles its events, and a step over the
// same window that starts before then takes it over: the user sees one dialog from the start
// of a printout to its end, not one closing and another opening for each step.
class PrintProgress
{
public:
    // `rows`: the rows to go through (the bar's length); 0 for a bar that only shows activity.
    // The dialog shows after `quietMs`: a step over by then shows nothing, and until then the
    // program paints and runs its timers between slices but keeps the user's keys and clicks
    // for later.
    PrintProgress(QWidget *parent, int rows, const QString &title = QStringLiteral("打印"), int quietMs = 0);
    ~PrintProgress();
    PrintProgress(const PrintProgress &) = delete;
    PrintProgress &operator=(const PrintProgress &) = delete;

    // How long a loop on this thread may go before it lets events through again.
    static constexpr int kSliceMs = 40;

    // Pages prepared so far; false once the user has cancelled.
    bool update(int rowsDone, int pages);
    // Rows of the result read so far; false once the user has cancelled.
    bool reading(int rowsRead);
    // The statement of a 查询 runs; false once the user has cancelled.
    bool querying();
    // The rows of a grid are put in a new order; false once the user has cancelled.
    bool sorting();
    // Rows of the result taken for the printout so far, of `rows`; false once cancelled.
    bool copying(int rowsDone, int rows);
    // Rows of the result written to a workbook so far, of `rows`; false once cancelled.
    bool exporting(int rowsDone, int rows);
    // The file written is being put on the disk; false once the user has cancelled.
    bool writing();
    // Waits for `done` while the program runs; false once the user has cancelled.
    bool waitFor(const std::function<bool()> &done);
    // Runs `work` on a worker thread while the dialog shows and the program runs. False when
    // the user cancelled first: the work then finishes on its own, and `abandoned` runs once it
    // has (on the worker, or here when it was just done), to undo what it left behind.
    // `work` may only touch what it owns or shares with its caller through shared pointers.
    bool runBeside(std::function<void()> work, std::function<void()> abandoned = {});
    // As runBeside(), on a thread that lasts as long as the program: for text laid out there
    // and painted here afterwards, whose fonts must outlive the painting.
    bool layOutBeside(std::function<void()> work);
    // Sending the prepared pages to the printer is not stopped halfway.
    void sending();
    // Shows `text` (a step without a count of its own) with a bar that only shows activity.
    void step(const QString &text);
    bool wasCanceled() const { return mDialog && mDialog->wasCanceled(); }
    // A write of `file` the user cancelled may still be ending on a worker, which holds the
    // file's name until then: a new write of it waits for that behind the progress
    // ("正在结束上一次的写入...") instead of failing as if another program wrote it. False
    // when the user cancels the wait.
    static bool waitForEarlierWrite(QWidget *parent, const QString &file,
                                    const QString &title = QStringLiteral("打印"));
    // Takes the dialog down now (before the box that says the work is done), rather than
    // leaving it for a next step to take over.
    void dismiss() { mDismissed = true; }

private:
    bool runOn(QThreadPool *threads, std::function<void()> work, std::function<void()> abandoned);
    bool counted(const QString &text, int done, int rows);
    // Lets events through: all of them once the dialog shows, else all but the user's.
    void letEventsThrough();

    std::unique_ptr<BoxGuard> mGuard;
    QPointer<QProgressDialog> mDialog;
    QPointer<QWidget> mOwner;
    QElapsedTimer mSince;
    int mQuietMs;
    bool mDismissed = false;
    bool mSending = false;
};

// Paces a long loop on this thread: every PrintProgress::kSliceMs it lets the events through,
// and past `quietMs` it shows the print progress over `parent`, filled in by the loop.
class PrintPacer
{
public:
    explicit PrintPacer(QWidget *parent, int quietMs = 0, const QString &title = QStringLiteral("打印"));

    // Asked often by the loop, and cheap until a slice is over; then `report` fills in the
    // progress (one of its counting steps, which let the events through). False once the user
    // has cancelled.
    bool pass(const std::function<bool(PrintProgress &)> &report);
    // Runs `work` on a worker thread and waits for it as a loop on this thread would run,
    // `report` filling in the progress. False once the user has cancelled (also when the work
    // was just done): the work then finishes on its own, so it may only touch what it owns or
    // shares with its caller through shared pointers, and it should look at a stop flag the
    // caller sets then.
    bool runBeside(std::function<void()> work, const std::function<bool(PrintProgress &)> &report);
    // Reads the rows `model` has not read yet, showing "正在读取数据"; false once cancelled.
    bool readAll(QAbstractItemModel &model);
    // The progress dialog once a slice is over; created by the first call.
    PrintProgress &progress();
    // Takes the progress dialog down (before the box that says the work is done).
    void close()
    {
        if (mProgress)
            mProgress->dismiss();
        mProgress.reset();
    }

private:
    QWidget *mParent;
    QString mTitle;
    int mQuietMs;
    QElapsedTimer mStarted;
    QElapsedTimer mSlice;
    std::optional<PrintProgress> mProgress;
};
