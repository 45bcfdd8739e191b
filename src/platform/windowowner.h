#pragma once

class QWidget;

// The main window owns every other window of the program: a window of its own (a tool window,
// a dialog) has it as parent or transient parent, and a box hangs from the window it belongs
// to. A top-level window without that chain has no transient parent; under a window manager
// the focus then bounces between it and a modal box shown over it, and the program freezes.
namespace WindowOwner {

// Set by the main window (null when it goes).
void setMain(QWidget *main);
QWidget *main();

// The window a box or dialog shown for `parent` hangs from: `parent`, or when none was given
// the modal dialog or window the user works in, else the main window.
QWidget *boxParent(QWidget *parent);

// True when `w` is the main window or its window reaches the main window through parents or
// transient parents.
bool isOwned(const QWidget *w);

// A top-level window about to be shown without a parent gets the main window as transient
// parent (no effect on a window that has a parent, or while there is no main window).
void adopt(QWidget *window);

} // namespace WindowOwner
