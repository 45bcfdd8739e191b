#pragma once

#include <QEvent>
#include <QFocusEvent>

// "On leaving a field": the focus left it by the keyboard or the mouse, not because a message
// box of our own or another window took it, or a drop-down opened.
inline bool leavesField(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::MenuBarFocusReason;
}
