#include "app/windows.h"

#include "app/gridwidths.h"

#include "platform/apphooks.h"
#include "platform/modal.h"
#include "platform/windowowner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>

#include <QHash>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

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

// Width `grid` lacks to show every column without scrolling sideways.
int missingWidthOf(QTableView *grid)
{
    const QHeaderView *rows = grid->verticalHeader();
    const int needed = 2 * grid->frameWidth() + (rows->isVisibleTo(grid) ? rows->width() : 0)
                       + grid->verticalScrollBar()->sizeHint().width() + grid->horizontalHeader()->length();
    return needed - grid->width();
}

// Width `content` lacks to show every column of its grids without scrolling sideways.
int missingGridWidth(QWidget *content)
{
    int missing = 0;
    const auto grids = content->findChildren<QTableView *>();
    for (QTableView *grid : grids) {
        if (!grid->isVisibleTo(content) || !grid->model())
            continue;
        missing = qMax(missing, missingWidthOf(grid));
    }
    return missing;
}

// Where a window cannot grow (maximised, or as wide as the main window), its grids that still
// lack `grown` short of what they need give back the room columns set wider than their content
// hold, so the columns after them come into view.
void giveBackWhereLacking(QWidget *content, int grown)
{
    const auto grids = content->findChildren<QTableView *>();
    for (QTableView *grid : grids) {
        if (!grid->isVisibleTo(content) || !grid->model())
            continue;
        const int lacking = missingWidthOf(grid) - grown;
        if (lacking > 0)
            GridWidths::giveBack(grid, lacking);
    }
}

// Grows `outer` to the size `own` its content asks for and to the width the grids of `content`
// need, within `room` (the main window's working area), so no column hides behind a scroll bar.
// `opening`: the window is being shown and may be placed anew (a dialog centred); later it
// grows to the right from where it stands and moves left only as far as the room ends there,
// so what the user points at after a query or a typed line stays under the pointer.
void fitWindow(QWidget *outer, QWidget *content, QSize own, bool opening)
{
    // The grids with columns now are sized with the window; later queries leave it alone.
    const auto grids = content->findChildren<QTableView *>();
    for (QTableView *grid : grids)
        if (grid->model() && grid->model()->columnCount() > 0)
            grid->setProperty("columnsFitted", true);
    if (outer->isMaximized() || outer->isFullScreen()) {
        giveBackWhereLacking(content, 0);
        return;
    }
    QRect room;
    if (qobject_cast<QMdiSubWindow *>(outer) && outer->parentWidget())
        room = outer->parentWidget()->rect();
    else if (QWidget *main = Windows::mainWindow(); main && main != outer)
        room = main->geometry();
    else if (outer->screen())
        room = outer->screen()->availableGeometry();
    if (room.isEmpty())
        return;
    // A window of its own is measured by its frame (title bar and borders), which must lie in
    // the room too: a dialog as large as the main window's working area would otherwise reach
    // below the screen by its title bar.
    const QSize frame = outer->isWindow() ? (outer->frameGeometry().size() - outer->size()).expandedTo(QSize(0, 0))
                                          : QSize(0, 0);
    QSize size = outer->size() + (own - content->size()).expandedTo(QSize(0, 0));
    size.rwidth() += qMax(0, missingGridWidth(content));
    size = size.boundedTo(room.size() - frame);
    giveBackWhereLacking(content, size.width() - outer->width());
    // move() places a window of its own by its frame: measured by the frame, it stays put.
    QRect placed = outer->isWindow() ? outer->frameGeometry() : outer->geometry();
    const bool resized = size != outer->size();
    if (resized) {
        outer->resize(size);
        placed.setSize(size + frame);
    } else if (room.contains(placed)) {
        return;
    }
    if (qobject_cast<QMdiSubWindow *>(outer) || !opening || !resized)
        placed.moveTopLeft(QPoint(qMax(room.left(), qMin(placed.left(), room.right() + 1 - placed.width())),
                                  qMax(room.top(), qMin(placed.top(), room.bottom() + 1 - placed.height()))));
    else
        placed.moveCenter(room.center());
    outer->move(placed.topLeft());
}

// On its first show, a child window or a dialog holding a window grows to the size its form
// asks for and to the width its grids' columns need, within `room` (the main window's working
// area), so no column hides behind a scroll bar at the start.
class FitOnFirstShow : public QObject
{
public:
    FitOnFirstShow(QWidget *content, QWidget *outer, QSize own)
        : QObject(content), mContent(content), mOuter(outer), mOwn(own)
    {
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mContent && event->type() == QEvent::Show) {
            mContent->removeEventFilter(this);
            // After the layouts have given the grids their widths.
            QTimer::singleShot(0, this, [this] {
                fit();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        if (!mOuter || !mContent)
            return;
        // Every grid of the window widens its columns for what they show, now and as its rows
        // change.
        const auto grids = mContent->findChildren<QTableView *>();
        for (QTableView *grid : grids) {
            GridWidths::fitContent(grid);
            GridWidths::follow(grid);
        }
        fitWindow(mOuter, mContent, mOwn, true);
    }

    QPointer<QWidget> mContent;
    QPointer<QWidget> mOuter;
    QSize mOwn;
};

QPointer<QMdiArea> &mdi()
{
    static QPointer<QMdiArea> area;
    return area;
}

QMdiSubWindow *subWindowOf(QWidget *w);

// A child window's buttons and fields answer their Alt keys only while the keyboard focus is
// inside it. A widget disabled or hidden while it holds the focus (a 保存 that turns itself
// off, a panel going read-only) makes Qt clear the focus, and the next Alt key would reach the
// main window's toolbar instead: the focus goes back to the next usable widget of that window.
class KeepFocusInChild : public QObject
{
public:
    explicit KeepFocusInChild(QMdiArea *area) : QObject(area), mArea(area)
    {
        setObjectName(QStringLiteral("keepFocusInChild"));
        mHooks.onFocusChanged(this, [this](QWidget *old, QWidget *now) {
            if (now || !old || (old->isEnabled() && old->isVisible()))
                return;
            QMdiSubWindow *frame = subWindowOf(old);
            if (!frame || frame->mdiArea() != mArea)
                return;
            // The window may be enabling what it turns to next (the grid after a save).
            QTimer::singleShot(0, this, [this, from = QPointer<QWidget>(old), frame = QPointer<QMdiSubWindow>(frame)] {
                restore(from, frame);
            });
        });
    }

private:
    void restore(QWidget *from, QMdiSubWindow *frame)
    {
        if (!frame || !mArea || QApplication::focusWidget() || mArea->activeSubWindow() != frame
            || QApplication::activeWindow() != mArea->window() || QApplication::activeModalWidget())
            return;
        QWidget *start = from && frame->isAncestorOf(from) ? from : frame->widget();
        if (!start)
            return;
        for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
            if (frame->widget() && frame->widget()->isAncestorOf(w) && w->isEnabled() && w->isVisible()
                && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        frame->widget() ? frame->widget()->setFocus() : frame->setFocus();
    }

    QPointer<QMdiArea> mArea;
    AppHooks mHooks;
};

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
    // The area's keeper goes when the area is let go (the main window closing), before the
    // area itself is torn down with the child windows whose focus it would follow.
    if (mdi() && mdi() != area)
        delete mdi()->findChild<QObject *>(QStringLiteral("keepFocusInChild"), Qt::FindDirectChildrenOnly);
    mdi() = area;
    if (area && !area->findChild<QObject *>(QStringLiteral("keepFocusInChild"), Qt::FindDirectChildrenOnly))
        new KeepFocusInChild(area);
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
    new FitOnFirstShow(w, dialog, w->size());
    new CloseWithDialog(w, dialog);
}

void fitToColumns(QTableView *grid)
{
    // Before the first show the window is sized then; a window is grown once, so a size the
    // user gave it later stays.
    if (!grid->isVisible() || grid->property("columnsFitted").toBool())
        return;
    QWidget *outer = subWindowOf(grid);
    if (!outer)
        outer = qobject_cast<QDialog *>(grid->window());
    if (outer && missingGridWidth(outer) > 0)
        fitWindow(outer, outer, outer->size(), false);
    grid->setProperty("columnsFitted", true);
}

void showGrownColumns(QTableView *grid)
{
    if (!grid->isVisible())
        return;
    QWidget *outer = subWindowOf(grid);
    if (!outer)
        outer = grid->window();
    if (outer && outer != mainWindow() && missingGridWidth(outer) > 0)
        fitWindow(outer, outer, outer->size(), false);
    else if (outer == mainWindow() && missingWidthOf(grid) > 0)
        GridWidths::giveBack(grid, missingWidthOf(grid));
}

void fitOnFirstShow(QDialog *dialog)
{
    new FitOnFirstShow(dialog, dialog, dialog->size());
}

QMdiSubWindow *showChild(QWidget *w)
{
    Q_ASSERT(mdi());
    const QSize own = w->size();
    QMdiSubWindow *frame = mdi()->addSubWindow(w);
    new FitOnFirstShow(w, frame, own);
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
    if (!w->property("fitsOnFirstShow").toBool()) {
        w->setProperty("fitsOnFirstShow", true);
        new FitOnFirstShow(w, w, w->size());
    }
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
