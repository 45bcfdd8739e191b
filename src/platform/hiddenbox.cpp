/*
 * Hides a box and has a filter on the area show it on a double-click. The filter never swallows
 * the event, and its QPointer skips a box already deleted.
 */
#include "platform/hiddenbox.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class Revealer : public QObject
{
public:
    Revealer(QWidget *area, QWidget *box) : QObject(area), mBox(box) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && mBox)
            mBox->show();
        return false;
    }

private:
    QPointer<QWidget> mBox;
};

} // namespace

namespace HiddenBox {

void revealOnDoubleClick(QWidget *area, QWidget *box)
{
    box->hide();
    area->installEventFilter(new Revealer(area, box));
}

} // namespace HiddenBox
