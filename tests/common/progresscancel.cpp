/*
 * Every 5 ms, scans the top-level widgets for a visible QProgressDialog named ReportProgress whose
 * label starts with the given text, then stops polling, cancels it and sets pressed.
 */
#include "progresscancel.h"

#include <QApplication>
#include <QProgressDialog>

ProgressCancel::ProgressCancel(const QString &label) : mLabel(label)
{
    mPoll.setInterval(5);
    connect(&mPoll, &QTimer::timeout, this, [this] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QProgressDialog *>(w);
            if (d && d->objectName() == u"ReportProgress" && d->isVisible() && d->labelText().startsWith(mLabel)) {
                mPoll.stop();
                d->cancel();
                pressed = true;
                return;
            }
        }
    });
}

void ProgressCancel::start()
{
    mPoll.start();
}
