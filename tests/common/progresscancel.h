#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

// Presses 取消 on the print and export progress (once) as soon as it is on the screen with a
// label that starts with `label`, as a user would.
class ProgressCancel : public QObject
{
public:
    explicit ProgressCancel(const QString &label);
    // Watching from now on.
    void start();
    // Pressed; also read on a writer's thread.
    std::atomic<bool> pressed{false};

private:
    QString mLabel;
    QTimer mPoll;
};
