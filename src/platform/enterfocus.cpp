/*
 * Makes Enter behave as the forms expect. A filter on each input field moves the focus along the
 * focus chain, an application-wide filter clicks a focused push or tool button, and a per-field
 * filter can run a step instead. Each filter swallows Enter only when its action says it took the
 * key, so any other key reaches the widget as usual.
 */
#include "platform/enterfocus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace {

bool takesFocus(QWidget *w, QWidget *window)
{
    // A candidate must be in the same top-level window, enabled, shown within it, reachable by Tab
    // and without a focus proxy.
    return w->window() == window && w->isEnabled() && w->isVisibleTo(window)
        && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

void focusNext(QWidget *from)
{
    QWidget *window = from->window();
    // Walks the chain once around. Stopping at `from` keeps the loop finite, and when no other
    // widget qualifies the focus stays where it is.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (takesFocus(w, window)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Return or the keypad's Enter, without Shift, Ctrl or Alt.
bool isPlainEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // The keypad's Enter carries KeypadModifier, so that bit alone is allowed. For example,
    // Shift+Return still has ShiftModifier left over and is not plain.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier);
}

// Hands a plain Enter to `act`, which says whether it took the key.
class EnterFilter : public QObject
{
public:
    EnterFilter(QObject *parent, std::function<bool(QObject *)> act) : QObject(parent), mAct(std::move(act)) {}

protected:
    // Returning true swallows the key; false lets it reach the widget unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override { return isPlainEnter(event) && mAct(watched); }

private:
    std::function<bool(QObject *)> mAct;
};

bool moveOn(QObject *watched)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // An open drop-down takes Enter as its choice.
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view()->isVisible())
        return false;
    focusNext(w);
    return true;
}

bool press(QObject *watched)
{
    // Only push and tool buttons are pressed; check and radio buttons are fields and move the
    // focus instead.
    if (!qobject_cast<QPushButton *>(watched) && !qobject_cast<QToolButton *>(watched))
        return false;
    auto *button = static_cast<QAbstractButton *>(watched);
    if (!button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

bool isField(QWidget *w)
{
    // Push and tool buttons are left out so Enter never moves the focus off them; pressing them is
    // pressFocusedButtons' job.
    if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))
        return false;
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
        || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractButton *>(w)
        || qobject_cast<QAbstractItemView *>(w);
}

} // namespace

namespace EnterFocus {

void pressFocusedButtons()
{
    static QPointer<EnterFilter> installed;
    // The static QPointer makes repeated calls do nothing while the filter lives; without an
    // application there is nothing to install on.
    if (installed || !QCoreApplication::instance())
        return;
    installed = new EnterFilter(QCoreApplication::instance(), press);
    QCoreApplication::instance()->installEventFilter(installed);
}

void onEnter(QWidget *field, std::function<void()> step)
{
    class StepFilter : public QObject
    {
    public:
        StepFilter(QObject *parent, std::function<void()> step) : QObject(parent), mStep(std::move(step)) {}

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            const int key = static_cast<const QKeyEvent *>(event)->key();
            // Any modifiers are accepted here, unlike isPlainEnter.
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            mStep();
            return true;
        }

    private:
        std::function<void()> mStep;
    };
    // Parented to the field, the filter is deleted with it.
    field->installEventFilter(new StepFilter(field, std::move(step)));
}

void next(QWidget *from)
{
    focusNext(from);
}

void install(QWidget *window)
{
    // One filter, owned by the window, is shared by all fields; widgets added later get none.
    auto *filter = new EnterFilter(window, moveOn);
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // The line edit inside a combo or spin box belongs to its box.
        if (qobject_cast<QLineEdit *>(w) && (qobject_cast<QComboBox *>(w->parentWidget())
                                             || qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
            continue;
        if (isField(w))
            w->installEventFilter(filter);
    }
}

} // namespace EnterFocus
