#pragma once

#include "platform/modal.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QTableView;
class QWidget;

// How working windows are opened, the same way everywhere:
// - single instance: a child window of the main window kept in a global `QPointer<T>`; an open
//   one is brought forward, otherwise it is created. Closing it deletes it, which clears the
//   global.
// - modal: a dialog created over the main window, shown through Modal::exec and freed after.
// - by name: a child window found among the open ones by its form name (objectName) and shown
//   maximised, otherwise created.
// And which menu item opens which window: `wire` (see src/wiring/menuwiring.cpp).
namespace Windows {

using Opener = std::function<void()>;

// The main window registers its MDI area here; child windows open in it.
void setMdiArea(QMdiArea *area);
// The main window, parent of child windows and owner of modal ones (null before it exists).
QWidget *mainWindow();

// Makes `w` a child window of the main window, shows it, and deletes it when it is closed.
QMdiSubWindow *showChild(QWidget *w);
// Brings an open child window forward (restoring it when minimised).
void bringForward(QWidget *w);
// For a child window's showEvent: the first time (`*shown` still false) its frame is maximised
// and the answer is true, so the window fills itself then; later shows answer false.
bool firstShowMaximized(QWidget *child, bool *shown);
// The first open child window whose form name is exactly `formName`, shown maximised.
// False when none is open.
bool ActivateMdiChild(const QString &formName);

template <class T>
T *openSingle(QPointer<T> &instance)
{
    if (instance) {
        bringForward(instance);
        return instance;
    }
    instance = new T();
    showChild(instance);
    return instance;
}

// A tool window of its own beside the main window, single instance like openSingle: created
// over the main window (T's constructor takes the parent and makes itself a tool window), so
// it stays above it and the boxes it shows reach the user.
void showTool(QWidget *w);

template <class T>
T *openTool(QPointer<T> &instance)
{
    if (!instance)
        instance = new T(mainWindow());
    showTool(instance);
    return instance;
}

// A shown window whose grid has just been given its columns (a report after its first query)
// grows once to show them, within the main window.
void fitToColumns(QTableView *grid);

// A shown window whose grid's columns grew for what they show (a query, a typed line) grows to
// keep them in view, within the main window; a maximised one stays as it is.
void showGrownColumns(QTableView *grid);

// On its first show, `dialog` grows to show its grids' columns, within the main window.
void fitOnFirstShow(QDialog *dialog);

template <class T>
int openModal()
{
    T dialog(mainWindow());
    fitOnFirstShow(&dialog);
    return Modal::exec(&dialog);
}

template <class T>
void openByName(const QString &formName)
{
    if (!ActivateMdiChild(formName))
        showChild(new T());
}

// A window built as a widget (a document sheet), shown modally in a dialog of its own and
// freed when it closes; `instance`, when given, points at it meanwhile.
// Puts `w` into `dialog` (filling it, with its title and size); closing `w` closes the dialog.
void embedInDialog(QWidget *w, QDialog *dialog);

template <class T>
int openModalForm(QPointer<T> *instance = nullptr)
{
    QDialog dialog(mainWindow());
    T *w = new T(&dialog);
    if (instance)
        *instance = w;
    embedInDialog(w, &dialog);
    return Modal::exec(&dialog);
}

// Openers for the menu wiring table.
template <class T>
Opener single(QPointer<T> &instance)
{
    return [&instance] { openSingle<T>(instance); };
}

template <class T>
Opener modal()
{
    return [] { openModal<T>(); };
}

template <class T>
Opener modalForm()
{
    return [] { openModalForm<T>(); };
}

template <class T>
Opener modalForm(QPointer<T> &instance)
{
    return [&instance] { openModalForm<T>(&instance); };
}

template <class T>
Opener byName(const QString &formName)
{
    return [formName] { openByName<T>(formName); };
}

// Ties a menu item or toolbar button (by its objectName) to the window it opens. An item
// without an opener stays in the menu, follows the rights test and opens nothing.
void wire(const QString &itemName, Opener opener);
Opener opener(const QString &itemName);
void unwireAll();

} // namespace Windows
