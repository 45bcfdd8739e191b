#include "app/celldropdown.h"

#include "app/linegrid.h"
#include "document/documentlines.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

CellDropDown::CellDropDown(QComboBox *box, LineGrid *grid) : QObject(box), mBox(box), mGrid(grid)
{
    // The box lies over the cell being edited, not in the layout.
    mBox->setParent(mGrid->viewport());
    mBox->hide();
    // The list first: making it sends the box events this filter would answer by asking for it.
    mList = mBox->view();
    mList->installEventFilter(this);
    mBox->installEventFilter(this);
    // A choice made in the list is taken as Enter takes it; the arrow keys on the closed box
    // only move through the locations.
    connect(mBox, &QComboBox::activated, this, [this] {
        if (mFromList)
            take();
    });
    // The columns widen after a line is filled (a long goods name) and the grid scrolls: the box
    // follows its cell, so it never stands over another column.
    connect(mGrid->horizontalHeader(), &QHeaderView::sectionResized, this, &CellDropDown::place);
    connect(mGrid->horizontalHeader(), &QHeaderView::sectionMoved, this, &CellDropDown::place);
    connect(mGrid->verticalHeader(), &QHeaderView::sectionResized, this, &CellDropDown::place);
    connect(mGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CellDropDown::place);
    connect(mGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, &CellDropDown::place);
}

void CellDropDown::showAt(int row, int col)
{
    mRow = row;
    mCol = col;
    const int shown = mBox->findText(mGrid->lines()->text(row, col).trimmed());
    if (shown >= 0)
        mBox->setCurrentIndex(shown);
    // The cell as wide as the box needs to show its longest name with its arrow (the list takes
    // the box's width).
    if (mGrid->columnWidth(col) < mBox->sizeHint().width())
        mGrid->setColumnWidth(col, mBox->sizeHint().width());
    place();
    // A window that grows to show its columns may move too (or its child window in the main
    // window): an open list follows the box there.
    for (QWidget *w = mGrid->parentWidget(); w; w = w->parentWidget())
        w->installEventFilter(this);
    mBox->raise();
    mBox->show();
    mBox->setFocus();
    // Opened with its list shown, once the columns have taken the widths the filled line asks
    // for, so the list hangs under the box where it stays.
    QTimer::singleShot(0, this, [this] {
        if (isOpen() && mBox->isVisible() && !mList->isVisible())
            mBox->showPopup();
    });
}

void CellDropDown::place()
{
    if (mRow < 1)
        return;
    const QRect cell = mGrid->visualRect(mGrid->lines()->index(mRow - 1, mCol));
    if (cell == mBox->geometry())
        return;
    mBox->setGeometry(cell);
    // An open list hangs under the box again.
    if (mList->isVisible())
        mBox->showPopup();
}

void CellDropDown::hide()
{
    if (mList->isVisible())
        mBox->hidePopup();
    mBox->hide();
}

bool CellDropDown::isOpen() const
{
    return !mBox->isHidden();
}

bool CellDropDown::leaves(const QComboBox *box, const QFocusEvent *event)
{
    const Qt::FocusReason why = event->reason();
    return why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && !box->view()->isVisible();
}

void CellDropDown::write()
{
    if (mRow >= 1 && mBox->currentIndex() >= 0)
        mGrid->lines()->setText(mRow, mCol, mBox->currentText());
}

void CellDropDown::take()
{
    write();
    hide();
    emit taken(mRow, mCol);
}

bool CellDropDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mList) {
        if (event->type() == QEvent::Show) {
            mFromList = true;
        } else if (event->type() == QEvent::Hide) {
            // The choice that closed the list comes right after it hides.
            QTimer::singleShot(0, this, [this] { mFromList = mList->isVisible(); });
        }
        return false;
    }
    if (watched != mBox) {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isOpen() && mList->isVisible())
            QTimer::singleShot(0, this, [this] {
                if (isOpen() && mList->isVisible())
                    mBox->showPopup();
            });
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            take();
            return true;
        }
        break;
    }
    case QEvent::Wheel:
        if (static_cast<QWheelEvent *>(event)->angleDelta().y() < 0) {
            take();
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (isOpen() && leaves(mBox, static_cast<QFocusEvent *>(event))) {
            write();
            hide();
        }
        break;
    default:
        break;
    }
    return false;
}
