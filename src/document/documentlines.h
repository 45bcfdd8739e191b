#pragma once

#include "document/documentkind.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPoint>
#include <QStringList>

// The lines of a document as the grid shows them: texts per cell, in the kind's columns.
// Rows are spoken of as the forms describe them: row 0 is the title row (the header), line
// rows start at 1; model row r is line row r + 1.
class DocumentLines : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DocumentLines(const DocumentKind &kind, QObject *parent = nullptr);

    const DocumentKind &kind() const { return mKind; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Line rows (without the title row).
    int lineRows() const { return int(mRows.size()); }
    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);
    // The text the grid shows: a figure of an amount column (CellType::Money, kept to the fen)
    // with two decimals however it came (typed, picked, computed, loaded), other cells as held;
    // the cell being typed shows the keys as typed until the caret leaves it.
    QString shownText(int row, int col) const;
    // The caret left the cell being typed: it shows its figure by the column's rule again.
    void endTyping();
    // Empties every cell; the row count stays.
    void clear();
    // Grows the grid to at least `rows` line rows.
    void ensureRows(int rows);
    // Replaces the lines with stored ones (column 0 their F_index), growing the grid as needed.
    void setLines(const QList<DocumentLine> &lines);

    // The key rules: may `ch` be typed into (row, col) holding `current`? Drops keys under a row
    // whose row above has no goods name, keys in read-only columns, and keys a numeric column
    // does not take (a second "." too).
    bool mayType(int row, int col, QChar ch, const QString &current) const;
    bool mayEnter(int row, int col) const;
    // Types one key; false when it was dropped. `replace` starts the cell anew.
    bool typeKey(int row, int col, QChar ch, bool replace = false);
    // Takes typed text (an input method's); characters the column refuses are left out.
    bool typeText(int row, int col, const QString &text, bool replace = false);
    bool backspace(int row, int col);

    // Where Enter in (row, col) moves the caret; appends a row when it wraps from the last one.
    QPoint enterTarget(int row, int col);
    // Removes line row `row` (rows below move up); the last row is blanked instead.
    void removeLine(int row);

    // Recomputes the amount of `row` when it has goods, quantity and price; true when set.
    bool recomputeAmount(int row);
    // The sum of the amount column over the rows a save stores (keptLines), so the total shown
    // is the head that is stored and what an audit books.
    qint64 totalFen() const;
    // The line no longer stands for the goods it showed (its code was changed, or a lookup
    // found nothing): every cell but the typed code and the kind's keptOnMatch cells is
    // emptied, the amount and the total with them.
    void dropGoods(int row);
    // Announces the total after cells were written directly (a selection filling rows).
    void refreshTotal() { emit totalChanged(totalFen()); }
    // Many cells written at once (every goods of a pick): between begin and end the views are
    // not told of each cell; the end tells them of every row and of the total once.
    void beginBulk() { ++mBulk; }
    void endBulk();
    static QString numberText(double v);
    static QString fenText(qint64 fen);

    // The value column `col`'s text stores, checked as typed numbers are (NumberText::parse; a
    // quantity or price up to NumberText::kMaxFigure, other amounts up to kMaxAmount); false
    // when the text is not what the column holds.
    static bool cellValue(const DocumentKind &kind, int col, const QString &text, QVariant *out);
    // The first cell of the rows with a goods id that a save cannot store, with "输入格式错误":
    // a figure the column does not take, or a quantity and price whose amount is beyond any a
    // pharmacy handles; rows that would be left out for want of an amount count too, so such a
    // figure is never dropped unseen. An empty text when every cell is fine.
    CellProblem badNumber() const;
    static CellProblem badNumber(const DocumentKind &kind, const QList<DocumentLine> &lines);

    // The grid rows that become lines (the kind's required cells filled), with F_index = row.
    QList<DocumentLine> keptLines() const;
    bool isKept(int row) const;

    // Where the last key was pressed, in described rows.
    int CurrentRow = 1;
    int CurrentCol = 1;

signals:
    void totalChanged(qint64 fen);

private:
    bool inRange(int row, int col) const;
    void emitRow(int row);

    const DocumentKind &mKind;
    QList<QStringList> mRows;
    QPoint mTyping{-1, -1}; // (col, row) of the cell keys are going into; none: -1
    int mBulk = 0;
};
