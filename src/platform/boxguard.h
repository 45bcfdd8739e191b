#pragma once

#include <QList>
#include <QPointer>

class QAbstractButton;
class QWidget;

// While a box or dialog hangs from a window, the code that showed it waits in a nested event
// loop. Modality keeps the mouse and keyboard away from the window, but not a screen reader's
// accessibility actions nor code run by timers: a second press of a button would run its
// handler again, and closing or deleting the window would free it (and the box, its child)
// under the waiting handler.
//
// A guard lives as long as the box: it marks the window the box hangs from and the windows
// holding it (up to the main window) busy. Meanwhile
// - a close request to any of them is refused,
// - a deletion of any of them (deleteLater, WA_DeleteOnClose) waits until the last box is gone,
// - push and tool buttons of a busy window (a top-level window, or a child window of the main
//   window) ignore presses, also a screen reader's press of a tool button, which clicks it
//   without any event passing (their clicked signals wait meanwhile).
// Prompt and Modal put one around every box, file dialog and dialog; nothing else needs to.
class BoxGuard
{
public:
    explicit BoxGuard(QWidget *owner);
    ~BoxGuard();
    BoxGuard(const BoxGuard &) = delete;
    BoxGuard &operator=(const BoxGuard &) = delete;

    // True while a box hangs from `w` or from a window inside it.
    static bool isBusy(const QWidget *w);
    // True while a modal box, file dialog or dialog is open. The main window's menu items and
    // toolbar actions (which a screen reader can trigger regardless) open nothing meanwhile:
    // a window opened then would stand behind the modal one, out of reach.
    static bool modalOpen();

private:
    QList<QWidget *> mChain;
    QList<QPointer<QWidget>> mAlive;
    QList<QPointer<QAbstractButton>> mQuieted;
};
