#pragma once

class QTableView;

// A click on a grid's column title as the user makes it, and the time until the grid has
// taken the new order and painted, in seconds.
double timedTitleClick(QTableView *grid, int column);
