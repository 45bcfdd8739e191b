/*
 * Wires four buttons to move a grid's current row. Each click handler comes from one factory that
 * computes a target row and clamps it into the model's range.
 */
#include "app/gridnavigator.h"

#include <QAbstractButton>
#include <QTableView>

#include <functional>

namespace GridNavigator {

void attach(QTableView *grid, QAbstractButton *first, QAbstractButton *prior, QAbstractButton *next,
            QAbstractButton *last)
{
    // moveTo turns a rule from the current row and the row count into a click handler. With no
    // current index it counts from row 0, so Next on an unselected grid selects row 1.
    const auto moveTo = [grid](std::function<int(int current, int count)> row) {
        return [grid, row] {
            const int count = grid->model() ? grid->model()->rowCount() : 0;
            if (count == 0)
                return;
            const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
            // Prior on row 0 asks for -1 and stays on row 0, and Next on the last row stays there.
            grid->selectRow(qBound(0, row(current, count), count - 1));
        };
    };
    QObject::connect(first, &QAbstractButton::clicked, grid, moveTo([](int, int) { return 0; }));
    QObject::connect(prior, &QAbstractButton::clicked, grid, moveTo([](int r, int) { return r - 1; }));
    QObject::connect(next, &QAbstractButton::clicked, grid, moveTo([](int r, int) { return r + 1; }));
    QObject::connect(last, &QAbstractButton::clicked, grid, moveTo([](int, int n) { return n - 1; }));
}

} // namespace GridNavigator
