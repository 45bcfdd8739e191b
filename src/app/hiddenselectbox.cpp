#include "app/hiddenselectbox.h"

#include <QCheckBox>
#include <QEvent>

HiddenSelectBox::HiddenSelectBox(QCheckBox *box, QWidget *trigger) : QObject(box), mBox(box)
{
    reset();
    trigger->installEventFilter(this);
}

// "Shown" is the box's own flag, not isVisible(): it holds while the window itself is hidden.
bool HiddenSelectBox::shown() const
{
    return mBox && !mBox->isHidden();
}

bool HiddenSelectBox::shownAndTicked() const
{
    return shown() && mBox->isChecked();
}

void HiddenSelectBox::reset()
{
    if (!mBox)
        return;
    mBox->setChecked(false);
    mBox->setHidden(true);
}

void HiddenSelectBox::show()
{
    if (mBox)
        mBox->setHidden(false);
}

bool HiddenSelectBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        show();
    return QObject::eventFilter(watched, event);
}
