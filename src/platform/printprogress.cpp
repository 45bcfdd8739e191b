#include "platform/printprogress.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

PrintProgress::PrintProgress(QWidget *parent, int rows)
    : mGuard(parent ? parent : QApplication::activeWindow()),
      mDialog(QStringLiteral("正在准备打印页面..."), QStringLiteral("取消"), 0, rows,
              parent ? parent : QApplication::activeWindow())
{
    mDialog.setObjectName(QStringLiteral("ReportProgress"));
    mDialog.setWindowTitle(QStringLiteral("打印"));
    mDialog.setWindowModality(Qt::ApplicationModal);
    mDialog.setAutoClose(false);
    mDialog.setAutoReset(false);
    mDialog.setMinimumDuration(0);
    mDialog.setValue(0);
}

bool PrintProgress::update(int rowsDone, int pages)
{
    mDialog.setLabelText(QStringLiteral("正在准备打印页面：第 %1 页").arg(pages));
    mDialog.setValue(rowsDone);
    QCoreApplication::processEvents();
    return !mDialog.wasCanceled();
}

bool PrintProgress::reading(int rowsRead)
{
    mDialog.setLabelText(QStringLiteral("正在读取数据：%1 行").arg(rowsRead));
    mDialog.show();
    QCoreApplication::processEvents();
    return !mDialog.wasCanceled();
}

bool PrintProgress::waitFor(const std::function<bool()> &done)
{
    mDialog.setRange(0, 0);
    mDialog.show();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || mDialog.wasCanceled())
            loop.quit();
    });
    QObject::connect(&mDialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    poll.start(15);
    if (!done())
        loop.exec();
    return !mDialog.wasCanceled() || done();
}

void PrintProgress::sending()
{
    mDialog.setCancelButton(nullptr);
    mDialog.setLabelText(QStringLiteral("正在打印..."));
}
