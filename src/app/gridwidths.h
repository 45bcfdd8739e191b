#pragma once

class QTableView;

// One rule for the column widths of every grid (data grids, line grids, the pick list): a
// shown column is at least as wide as its title and as the widest value of the rows shown
// first (dates, phone numbers, long ids, six-digit prices), of rows spread over the rest and of
// the rows scrolled into view, up to kLimit for what a cell holds;
// a set width that is larger stays while the window has room for every column. Columns are
// widened for what they show; they are narrowed only to give back the room a set width holds
// beyond that, when the window cannot grow to show the others.
namespace GridWidths {

// The most a column grows for its values (a long free text, a mistyped code of hundreds of
// characters): the other columns stay in view. A title or a set width may be wider.
constexpr int kLimit = 300;
// The rows measured: about what a grid shows at first, plus the rows in view.
constexpr int kRowsMeasured = 100;
// Past those, rows spread evenly over the rest of the rows there (the first fit of a result
// then holds for the rows a title click brings up).
constexpr int kRowsSpread = 200;

// The width column `column` of `grid` asks for: its title and its values, as drawn.
int wanted(QTableView *grid, int column);

// Widens every shown column of `grid` that is narrower than `wanted`. True when one widened.
bool fitContent(QTableView *grid);

// Narrows the columns of `grid` set wider than `wanted` (the widest excess first, never below
// it) until `needed` pixels are given back or none is left; the pixels given back.
int giveBack(QTableView *grid, int needed);

// From now on `grid` fits its columns again whenever its rows change (a query, a typed or
// filled line, a model given later; not the same rows sorted), and a window of its own grows to
// keep the widened columns in view while the main window has room.
void follow(QTableView *grid);

} // namespace GridWidths
