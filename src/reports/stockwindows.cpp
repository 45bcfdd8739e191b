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
        w->move(frame.topLeft());
    }
}

} // namespace StockWindows
