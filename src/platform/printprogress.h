#pragma once

#include "platform/boxguard.h"

#include <QProgressDialog>

#include <functional>

// The progress dialog "打印" of a long print job, with "取消": the program keeps running
// between its steps. While it is up, the window that prints stays and does not print again.
class PrintProgress
{
public:
    // `rows`: the rows to go through (the bar's length); 0 for a bar that only shows activity.
    PrintProgress(QWidget *parent, int rows);

    // Pages prepared so far; false once the user has cancelled.
    bool update(int rowsDone, int pages);
    // Rows of the result read so far; false once the user has cancelled.
    bool reading(int rowsRead);
    // Waits for `done` while the program runs; false once the user has cancelled.
    bool waitFor(const std::function<bool()> &done);
    // Sending the prepared pages to the printer is not stopped halfway.
    void sending();

private:
    BoxGuard mGuard;
    QProgressDialog mDialog;
};
