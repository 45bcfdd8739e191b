#pragma once

#include <QTableView>

class DocumentLines;

// The view of a document's lines (the forms' "string grid"): the title row is the header,
// column 0 the line number. Keys go straight into the cells through the model's key rules:
// the first key in a cell the caret has just reached starts it anew, Backspace takes the last
// character back, Enter moves as the kind says (appending a row when it wraps from the last).
// Rows are spoken of as described: line rows from 1.
class LineGrid : public QTableView
{
    Q_OBJECT
public:
    explicit LineGrid(QWidget *parent = nullptr);

    void setLines(DocumentLines *lines);
    DocumentLines *lines() const { return mLines; }

    int row() const;
    int col() const;
    void setCell(int row, int col);

signals:
    // Enter was pressed in (row, col); the caret has already moved on.
    void enterPressed(int row, int col);
    // A key changed the text of (row, col).
    void cellTyped(int row, int col);
    // F5 in (row, col).
    void deleteLineRequested(int row);
    // A mouse press on a line cell.
    void cellPressed(int row, int col);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void typed(const QString &text);

    DocumentLines *mLines = nullptr;
    bool mFresh = true; // the next key starts the cell anew
};
