#pragma once

#include <QObject>

class LineGrid;
class QAbstractItemView;
class QComboBox;
class QFocusEvent;

// A drop-down lying over one cell of a line grid while the caret is on it (the storage
// location of an acceptance line), exactly over that cell whatever the columns do. It opens
// with its list shown (and again by the keyboard or with one click on its arrow); a
// choice by Enter, by the wheel or by a click in its list is written into the cell and reported
// by taken(), and leaving it for another control keeps the choice made. Its own list opening
// is not leaving it.
class CellDropDown : public QObject
{
    Q_OBJECT
public:
    CellDropDown(QComboBox *box, LineGrid *grid);

    // Over the cell, on the cell's own value when the list holds it, with the focus.
    void showAt(int row, int col);
    void hide();
    bool isOpen() const;

    // Whether `box` losing the focus is the user leaving it: not its own list opening over it,
    // nor another window (a message box) taking the focus for a moment.
    static bool leaves(const QComboBox *box, const QFocusEvent *event);

signals:
    // The choice is in the cell; the window moves the caret on.
    void taken(int row, int col);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void write();
    void take();

    QComboBox *mBox;
    LineGrid *mGrid;
    QAbstractItemView *mList;
    int mRow = 0;
    int mCol = 0;
    bool mFromList = false; // the list is open, or has just closed on a choice
};
