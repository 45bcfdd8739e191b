#include "platform/boxguard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMdiSubWindow>
#include <QSet>
#include <QSignalBlocker>

namespace {

// The window a button acts for: its top-level window, or the child window of the main
// window's MDI area it sits in.
const QWidget *windowOf(const QWidget *w)
{
    while (w && !w->isWindow()) {
        const QWidget *parent = w->parentWidget();
        if (qobject_cast<const QMdiSubWindow *>(parent))
            return w;
        w = parent;
    }
    return w;
}

class Guard : public QObject
{
public:
    // How many boxes hang from each busy widget or from a window inside it.
    QHash<const QWidget *, int> busy;
    // Busy widgets whose deletion was asked for meanwhile.
    QSet<const QWidget *> deletions;

    static Guard &instance()
    {
        static Guard guard;
        return guard;
    }

    void setWatching(bool on)
    {
        if (!qApp)
            return;
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Close:
            if (!busy.contains(w))
                return false;
            event->ignore();
            return true;
        case QEvent::DeferredDelete:
            if (!busy.contains(w))
                return false;
            deletions.insert(w);
            return true;
        case QEvent::Timer:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
            break;
        default:
            return false;
        }
        // Check boxes and radio buttons only change a state; the buttons that act are held.
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (!button || button->isCheckable() || !busy.contains(windowOf(button)))
            return false;
        if (event->type() == QEvent::Timer) {
            // An accessibility press comes as a click the button finishes on a timer: let it
            // finish (so the timer stops and the button comes up) without telling anyone.
            const QSignalBlocker quiet(button);
            static_cast<QObject *>(button)->event(event);
        }
        return true;
    }
};

// Carries out a deletion the guard held back, once it is allowed: at the level of event loop
// the guard ended in, as deleteLater() would. The window is not posted a deferred deletion of
// its own again: Qt drops that one, taking the first (which the guard swallowed) for still
// waiting, as soon as anything else is waiting for the window too (a repaint, a queued call),
// and the window would stay for good.
class HeldDeletion : public QObject
{
public:
    explicit HeldDeletion(QWidget *w) : mWidget(w) { deleteLater(); }
    ~HeldDeletion() override
    {
        if (!mWidget)
            return;
        // A box shown since by the code that ended the first one holds it back again.
        Guard &g = Guard::instance();
        if (g.busy.contains(mWidget))
            g.deletions.insert(mWidget);
        else
            delete mWidget.data();
    }

private:
    QPointer<QWidget> mWidget;
};

} // namespace

BoxGuard::BoxGuard(QWidget *owner)
{
    Guard &g = Guard::instance();
    const bool wasIdle = g.busy.isEmpty();
    for (QWidget *w = owner; w; w = w->parentWidget()) {
        mChain.append(w);
        mAlive.append(w);
        ++g.busy[w];
    }
    if (wasIdle && !g.busy.isEmpty())
        g.setWatching(true);
    // A screen reader presses a tool button by calling its click() directly: no event for the
    // filter to hold, so the buttons that act are kept quiet until the box is answered. Those
    // quiet already belong to an outer box, which lets them speak again.
    if (qApp && !mChain.isEmpty()) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget *w : widgets) {
            auto *button = qobject_cast<QAbstractButton *>(w);
            if (button && !button->isCheckable() && !button->signalsBlocked() && g.busy.contains(windowOf(button))) {
                button->blockSignals(true);
                mQuieted.append(button);
            }
        }
    }
}

BoxGuard::~BoxGuard()
{
    for (const QPointer<QAbstractButton> &button : std::as_const(mQuieted))
        if (button)
            button->blockSignals(false);
    Guard &g = Guard::instance();
    QList<QWidget *> deleteNow;
    for (qsizetype i = 0; i < mChain.size(); ++i) {
        QWidget *w = mChain[i];
        auto it = g.busy.find(w);
        if (it == g.busy.end() || --it.value() > 0)
            continue;
        g.busy.erase(it);
        // Only a widget still alive is deleted: one deleted outright meanwhile left a stale entry.
        if (g.deletions.remove(w) && mAlive[i])
            deleteNow.append(w);
    }
    if (g.busy.isEmpty())
        g.setWatching(false);
    // Deleted once the code that showed the box has returned to the event loop.
    for (QWidget *w : deleteNow)
        new HeldDeletion(w);
}

bool BoxGuard::isBusy(const QWidget *w)
{
    return Guard::instance().busy.contains(w);
}

bool BoxGuard::modalOpen()
{
    return QApplication::activeModalWidget() != nullptr;
}
