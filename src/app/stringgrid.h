#pragma once

#include <QHeaderView>
#include <QTableWidget>
#include <QTableWidgetItem>

// Document-line grids ("string grids") are QTableWidgets. The windows are described with the
// title row as row 0 and the lines from row 1; here the title row is the horizontal header, so
// it stays in view while the lines scroll, and described row r >= 1 is table row r - 1.
// Columns are the same in both (column 0 is the narrow leading column, often untitled).
// These helpers let a window speak in the described rows.
namespace StringGrid {

inline QString cell(const QTableWidget *grid, int col, int row)
{
    if (row == 0) {
        const QTableWidgetItem *h = grid->horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem *item = grid->item(row - 1, col);
    return item ? item->text() : QString();
}

inline void setCell(QTableWidget *grid, int col, int row, const QString &text)
{
    if (row == 0) {
        QTableWidgetItem *h = grid->horizontalHeaderItem(col);
        if (!h)
            grid->setHorizontalHeaderItem(col, h = new QTableWidgetItem);
        h->setText(text);
        return;
    }
    QTableWidgetItem *item = grid->item(row - 1, col);
    if (!item)
        grid->setItem(row - 1, col, item = new QTableWidgetItem);
    item->setText(text);
}

// Rows as described: the title row included.
inline int rowCount(const QTableWidget *grid) { return grid->rowCount() + 1; }
inline void setRowCount(QTableWidget *grid, int rows) { grid->setRowCount(qMax(0, rows - 1)); }

} // namespace StringGrid
