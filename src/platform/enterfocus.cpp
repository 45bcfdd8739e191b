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

namespace {

bool takesFocus(QWidget *w, QWidget *window)
{
    return w->window() == window && w->isEnabled() && w->isVisibleTo(window)
        && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

void focusNext(QWidget *from)
{
    QWidget *window = from->window();
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (takesFocus(w, window)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

class Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // An open drop-down takes Enter as its choice.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view()->isVisible())
            return false;
        focusNext(w);
        return true;
    }
};

bool isField(QWidget *w)
{
    if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))
        return false;
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
        || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractButton *>(w)
        || qobject_cast<QAbstractItemView *>(w);
}

// Enter on a focused button presses it.
class ButtonPress : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (!qobject_cast<QPushButton *>(watched) && !qobject_cast<QToolButton *>(watched))
            return false;
        auto *button = static_cast<QAbstractButton *>(watched);
        if (!button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

} // namespace

namespace EnterFocus {

void pressFocusedButtons()
{
    static QPointer<ButtonPress> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new ButtonPress(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void install(QWidget *window)
{
    auto *filter = new Filter(window);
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
