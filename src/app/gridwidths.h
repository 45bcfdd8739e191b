#pragma once

class QTableView;

namespace GridWidths {
// Widens every shown column of `grid` that is narrower than its title or the texts it shows
// (dates, phone numbers, long codes), never narrowing one: a column keeps its set width
// when that is larger.
void fitContent(QTableView *grid);
} // namespace GridWidths
