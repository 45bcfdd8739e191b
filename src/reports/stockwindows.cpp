/*
 * Placement helpers for the report and stock windows: mark a widget as a tool window, centre it on
 * its screen, or centre it on its parent's top-level window while keeping it on that screen.
 */
#include "reports/stockwindows.h"

#include <QScreen>
#include <QWidget>

namespace StockWindows {

void makeToolWindow(QWidget *w)
{
    w->setWindowFlag(Qt::Tool, true);
}

void centreOnScreen(QWidget *w)
{
    if (QScreen *screen = w->screen()) {
        QRect frame = w->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        w->move(frame.topLeft());
    }
}

void centreOnParentWindow(QWidget *w)
{
    if (QWidget *parent = w->parentWidget()) {
        QRect frame = w->frameGeometry();
        frame.moveCenter(parent->window()->frameGeometry().center());
        // A window wider or taller than the main window stays on its screen, its top left shown.
        if (const QScreen *screen = parent->window()->screen()) {
            const QRect room = screen->availableGeometry();
            // Clamps the left edge: with room 0 to 1919 and width 800, a centred left of 1500
            // becomes 1120, and a window wider than the room starts at room.left().
            frame.moveLeft(qMax(room.left(), qMin(frame.left(), room.right() + 1 - frame.width())));
            frame.moveTop(qMax(room.top(), qMin(frame.top(), room.bottom() + 1 - frame.height())));
        }
        w->move(frame.topLeft());
    }
}

} // namespace StockWindows
