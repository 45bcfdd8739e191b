/*
 * Presents DocumentLines as a grid driven by the keyboard: the view never opens cell editors, and
 * keys and input-method text go to the model's typing rules. row() counts line rows from 1 while
 * col() uses model columns as they are; setCell() converts back and grows the model so the row
 * exists. mFresh carries, between caret moves and keystrokes, whether the next key replaces the
 * cell, and every caret move re-arms it and ends typing. Before typing, Enter, F5 and Backspace,
 * the model's CurrentRow and CurrentCol are set to the caret.
 */
#include "app/linegrid.h"

#include "app/gridwidths.h"
#include "document/documentlines.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

LineGrid::LineGrid(QWidget *parent) : QTableView(parent)
{
    // Cells are never opened in an editor; keyPressEvent and inputMethodEvent write through the
    // model instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Needed so input-method commits, such as Chinese text, reach inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    // Tab moves focus out of the grid rather than between cells.
    setTabKeyNavigation(false);
}

void LineGrid::setLines(DocumentLines *lines)
{
    mLines = lines;
    setModel(lines);
    const DocumentKind &k = lines->kind();
    for (int c = 0; c < k.columnCount(); ++c) {
        setColumnWidth(c, k.columns[c].width);
        setColumnHidden(c, k.columns[c].hidden);
    }
    // A set width is the least a column gets: its title and what is typed or filled into it
    // (a six-digit price, an amount) are not cut off.
    GridWidths::fitContent(this);
    GridWidths::follow(this);
    setCell(1, 1);
}

int LineGrid::row() const
{
    return currentIndex().isValid() ? currentIndex().row() + 1 : 1;
}

int LineGrid::col() const
{
    return currentIndex().isValid() ? currentIndex().column() : 1;
}

void LineGrid::setCell(int row, int col)
{
    if (!mLines)
        return;
    mLines->ensureRows(row);
    // ensureRows runs first because an index on a row the model lacks would be invalid.
    setCurrentIndex(mLines->index(row - 1, col));
    mFresh = true;
}

void LineGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    mFresh = true;
    // The figure just typed shows as the column shows its figures.
    if (mLines)
        mLines->endTyping();
}

void LineGrid::typed(const QString &text)
{
    if (!mLines || text.isEmpty())
        return;
    const int r = row(), c = col();
    mLines->CurrentRow = r;
    mLines->CurrentCol = c;
    // typeText gets the fresh flag, so the first accepted key after a caret move starts the cell
    // anew and later keys add to it.
    if (mLines->typeText(r, c, text, mFresh)) {
        mFresh = false;
        emit cellTyped(r, c);
    }
}

void LineGrid::keyPressEvent(QKeyEvent *event)
{
    if (!mLines) {
        QTableView::keyPressEvent(event);
        return;
    }
    const int r = row(), c = col();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        mLines->CurrentRow = r;
        mLines->CurrentCol = c;
        const QPoint to = mLines->enterTarget(r, c);
        mLines->endTyping();
        // The caret moves before enterPressed is emitted, while the signal still carries the cell
        // Enter was pressed in.
        setCell(to.y(), to.x());
        emit enterPressed(r, c);
        return;
    }
    case Qt::Key_F5:
        mLines->CurrentRow = r;
        mLines->CurrentCol = c;
        emit deleteLineRequested(r);
        return;
    case Qt::Key_Backspace:
        mLines->CurrentRow = r;
        mLines->CurrentCol = c;
        if (mLines->backspace(r, c)) {
            mFresh = false;
            emit cellTyped(r, c);
        }
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Only printable text without Ctrl or Alt is typed; shortcuts and navigation keys fall through
    // to the base view.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typed(text);
        return;
    }
    QTableView::keyPressEvent(event);
}

void LineGrid::inputMethodEvent(QInputMethodEvent *event)
{
    typed(event->commitString());
    // Accepted even when the commit string is empty, so the event goes no further.
    event->accept();
}

void LineGrid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    // Emitted after the base press has moved the current cell, with the row as a line row from 1.
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid())
        emit cellPressed(i.row() + 1, i.column());
}
