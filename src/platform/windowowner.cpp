#include "platform/windowowner.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> w;
    return w;
}

// The widget window shown in `window`, if it is one of ours.
QWidget *widgetOf(const QWindow *window)
{
    if (!window)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

} // namespace

namespace WindowOwner {

void setMain(QWidget *main)
{
    mainWindow() = main;
}

QWidget *main()
{
    return mainWindow();
}

QWidget *boxParent(QWidget *parent)
{
    if (parent)
        return parent;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return main();
}

bool isOwned(const QWidget *w)
{
    const QWidget *m = main();
    if (!w || !m)
        return false;
    for (const QWidget *top = w->window(); top;) {
        if (top == m)
            return true;
        if (const QWidget *parent = top->parentWidget()) {
            top = parent->window();
            continue;
        }
        const QWindow *handle = top->windowHandle();
        top = widgetOf(handle ? handle->transientParent() : nullptr);
    }
    return false;
}

void adopt(QWidget *window)
{
    QWidget *m = main();
    // A window shown before the main window (the configuration at start-up) stays on its own:
    // a window manager may keep a window transient for an unmapped one off the screen.
    if (!window || !m || window == m || !m->isVisible() || !window->isWindow() || window->parentWidget())
        return;
    // The transient parent is read when the window is mapped, so both need a native window.
    window->winId();
    m->winId();
    if (window->windowHandle() && !window->windowHandle()->transientParent())
        window->windowHandle()->setTransientParent(m->windowHandle());
}

} // namespace WindowOwner
