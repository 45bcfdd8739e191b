#pragma once

class QAbstractButton;
class QTableView;

// The navigator under a data grid: first, prior, next and last row. Each button moves the
// grid's current row (and so whatever follows it, a detail grid); nothing happens on an
// empty grid.
namespace GridNavigator {

void attach(QTableView *grid, QAbstractButton *first, QAbstractButton *prior, QAbstractButton *next,
            QAbstractButton *last);

} // namespace GridNavigator
