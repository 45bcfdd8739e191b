/*
 * Makes Return or keypad Enter move focus to the next control Tab would reach. install() parents
 * one filter to the window and installs it on the window and the children it has at that moment.
 */
#include "refdata/enterfocus.h"

#include <QKeyEvent>
#include <QWidget>

EnterMovesFocus::EnterMovesFocus(QWidget *window) : QObject(window), mWindow(window) {}

void EnterMovesFocus::install(QWidget *window)
{
    auto *filter = new EnterMovesFocus(window);
    window->installEventFilter(filter);
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *w : children)
        w->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Keypad Enter carries KeypadModifier, which is masked out; Enter with Shift or Ctrl passes
    // through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    QWidget *current = mWindow->focusWidget();
    if (!current)
        return false;
    // The next control that Tab would reach: enabled, visible and taking focus by Tab.
    for (QWidget *w = current->nextInFocusChain(); w && w != current; w = w->nextInFocusChain()) {
        if (w->window() == mWindow && w->isEnabled() && w->isVisibleTo(mWindow)
            && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // Enter is consumed even when no control qualifies, so the focused widget never receives it.
    return true;
}
