#include "app/windows.h"

#include "platform/modal.h"
#include "platform/windowowner.h"

#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Closes a dialog when the window embedded in it closes itself (its 退出).
class CloseWithDialog : public QObject
{
public:
    CloseWithDialog(QWidget *w, QDialog *dialog) : QObject(w), mDialog(dialog) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && mDialog)
            mDialog->reject();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> mDialog;
};

QPointer<QMdiArea> &mdi()
{
    static QPointer<QMdiArea> area;
    return area;
}

QHash<QString, Windows::Opener> &openers()
{
    static QHash<QString, Windows::Opener> table;
    return table;
}

QMdiSubWindow *subWindowOf(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            return sub;
    return nullptr;
}

} // namespace

namespace Windows {

void setMdiArea(QMdiArea *area)
{
    mdi() = area;
    WindowOwner::setMain(area ? area->window() : nullptr);
}

QWidget *mainWindow()
{
    return mdi() ? mdi()->window() : nullptr;
}

void embedInDialog(QWidget *w, QDialog *dialog)
{
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    w->setWindowFlags(Qt::Widget);
    layout->addWidget(w);
    dialog->setObjectName(w->objectName() + QStringLiteral("Dialog"));
    dialog->setWindowTitle(w->windowTitle());
    dialog->resize(w->size());
    new CloseWithDialog(w, dialog);
}

QMdiSubWindow *showChild(QWidget *w)
{
    Q_ASSERT(mdi());
    QMdiSubWindow *frame = mdi()->addSubWindow(w);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself (its own "退出") takes its frame along.
    QObject::connect(w, &QObject::destroyed, frame, &QObject::deleteLater);
    frame->show();
    w->show();
    return frame;
}

void showTool(QWidget *w)
{
    WindowOwner::adopt(w);
    w->show();
    w->raise();
    w->activateWindow();
}

bool firstShowMaximized(QWidget *child, bool *shown)
{
    if (*shown)
        return false;
    *shown = true;
    if (auto *frame = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
        frame->showMaximized();
    return true;
}

void bringForward(QWidget *w)
{
    QMdiSubWindow *frame = subWindowOf(w);
    if (!frame) {
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    if (mdi())
        mdi()->setActiveSubWindow(frame);
    frame->raise();
}


bool ActivateMdiChild(const QString &formName)
{
    if (!mdi())
        return false;
    const auto frames = mdi()->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *frame : frames) {
        if (frame->widget() && frame->widget()->objectName() == formName) {
            frame->showMaximized();
            mdi()->setActiveSubWindow(frame);
            return true;
        }
    }
    return false;
}

void wire(const QString &itemName, Opener opener)
{
    openers().insert(itemName, std::move(opener));
}

Opener opener(const QString &itemName)
{
    return openers().value(itemName);
}

void unwireAll()
{
    openers().clear();
}

} // namespace Windows
