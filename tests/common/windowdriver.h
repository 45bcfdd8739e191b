#pragma once

// Drives windows as a user does, by their widgets' object names: the tree of a category window
// (RzTreeView1), its grid (RzDBGrid1), clicks on nodes, buttons and drop-down lists.

#include "app/xd.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDialog>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace drive {

template <typename T>
T *field(QWidget *w, const char *name)
{
    T *f = w->findChild<T *>(QString::fromLatin1(name));
    if (!f)
        qFatal("no widget %s", name);
    return f;
}

template <typename T>
T *child(QWidget &w, const char *name)
{
    return field<T>(&w, name);
}

inline QTreeWidget *tree(QWidget &w)
{
    return field<QTreeWidget>(&w, "RzTreeView1");
}

inline QTableView *grid(QWidget &w)
{
    return field<QTableView>(&w, "RzDBGrid1");
}

// Every node's caption, depth first.
inline QStringList treeCaptions(QWidget &w)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree(w)); *it; ++it)
        out << (*it)->text(0);
    return out;
}

inline QTreeWidgetItem *node(QWidget &w, const QString &caption)
{
    const auto found = tree(w)->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A mouse click on the node with this caption.
inline void clickNode(QWidget &w, const QString &caption)
{
    QTreeWidgetItem *item = node(w, caption);
    QVERIFY2(item, qPrintable(caption));
    tree(w)->scrollToItem(item);
    QTest::mouseClick(tree(w)->viewport(), Qt::LeftButton, {}, tree(w)->visualItemRect(item).center());
}

// A key pressed in the tree (Down, Up: moving the current node as the keyboard does).
inline void keyInTree(QWidget &w, Qt::Key key)
{
    tree(w)->setFocus();
    QTest::keyClick(tree(w), key);
}

inline QString currentCaption(QWidget &w)
{
    QTreeWidgetItem *current = tree(w)->currentItem();
    return current ? current->text(0) : QString();
}

// A click on the button (tool button or push button) with this object name.
inline void press(QWidget *w, const char *name)
{
    field<QAbstractButton>(w, name)->click();
}

inline void press(QWidget &w, const char *name)
{
    press(&w, name);
}

// A press as a screen reader gives it, through the button's accessibility action: unlike the
// mouse, it reaches a window under a modal box. The button finishes the click on a timer.
inline void pressAccessibly(QAbstractButton *button)
{
    // The click may close the button's window.
    const QPointer<QAbstractButton> pressed(button);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(250);
    // On a loaded machine the wait can end on a sleep that overran it, before the button's
    // timer ran: the click is waited for.
    QVERIFY(QTest::qWaitFor([&pressed] { return !pressed || !pressed->isDown(); }, 10000));
}

inline void pressAccessibly(QWidget *w, const char *name)
{
    pressAccessibly(field<QAbstractButton>(w, name));
}

// What an edit or a label shows.
inline QString text(QWidget *w, const char *name)
{
    if (auto *edit = w->findChild<QLineEdit *>(QString::fromLatin1(name)))
        return edit->text();
    return field<QLabel>(w, name)->text();
}

// In an open pick list: the row whose 编号 is `code` becomes current (the last row when none is).
inline void chooseRow(Tfxd &xd, const QString &code)
{
    int row = xd.rowCount() - 1;
    for (int r = 0; r < xd.rowCount(); ++r)
        if (xd.value(r, QStringLiteral("编号")).toString().trimmed() == code)
            row = r;
    xd.grid()->setCurrentIndex(xd.grid()->model()->index(row, 0));
}

// One mouse click on a combo box's arrow, where a user opens its list.
inline void clickArrow(QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
}

// A click on the item with this text in the open list of `box`. The list ignores a release
// for a moment after it opens (the end of the click that opened it); a user takes that long.
inline bool clickItem(QComboBox *box, const QString &text)
{
    QAbstractItemView *list = box->view();
    const int row = box->findText(text);
    if (row < 0 || !list->isVisible())
        return false;
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // On a loaded machine the wait can end on a sleep that overran it, before the list's own
    // timer (due by now) ran: it runs here, before the click.
    QCoreApplication::processEvents();
    const QRect item = list->visualRect(list->model()->index(row, box->modelColumn())).intersected(list->viewport()->rect());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    return true;
}

// Types text the way a user does, Chinese included (keyClicks cannot type it).
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Makes `w` the active window again after a step that may have shown a progress dialog, as the
// window manager does once the dialog goes (the offscreen platform of the tests has none). On a
// loaded machine a step's 查询 or printout shows its progress, which stays up as the active
// window until the events run once more: a field the step gives the focus meanwhile has it only
// once its window is active again, and a user cannot type before then either. Going away late,
// the dialog may take the activation along after this one was given, so the events are let
// through once more and the activation made sure of again.
inline bool activeAgain(QWidget *w)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return false;
        QTest::qWait(20);
        if (w->isActiveWindow())
            return true;
    }
    return false;
}

// Shows a dialog as the active window, so focus moves and leaving a field work as for a user.
inline bool showActive(QWidget *w)
{
    w->show();
    return activeAgain(w);
}

// The dialog's result as Modal::exec would give it, after a hook has acted.
inline int resultOf(QDialog *d)
{
    const int r = d->isVisible() ? QDialog::Rejected : d->result();
    d->hide();
    return r;
}

} // namespace drive
