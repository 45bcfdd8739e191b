#pragma once

#include <QString>

class QProgressBar;
class QTableView;
class QTableWidget;
class QWidget;

// Exports of grids to new .xlsx workbooks, for every window with a "导出" button.
// Text values go into string cells (digit strings keep their leading zeros), numbers into
// number cells. A name without an extension gets ".xlsx"; ".xls" becomes ".xlsx".
// Each routine reports success or the reason of a failure in a message and returns whether
// the file was written.

// The file name for the data-grid routines: the window's save-file dialog (no filter, no
// title). Empty when the user cancelled; the window then exports nothing.
QString AskExportFileName(QWidget *parent = nullptr);

// A data grid (a QTableView, usually over a DataSet): the titles of its shown columns in
// row 3, its rows as shown (sorted and filtered) from row 4, columns fitted to their
// contents; then "数据成功导出" (caption "Hello"). The grid's current row moves to its last
// row. `title` is not used. An empty file name exports nothing.
bool ExportGridToExcel(QTableView *grid, const QString &fileName, const QString &title = QString());

// The same, with the cells A1:AD100 formatted as text ("@").
bool ExportGridToExcelAsText(QTableView *grid, const QString &fileName, const QString &title = QString());

// A document-line grid: asks for the file itself ("请输入导出的EXCEL文件名"; cancelled: nothing
// happens), writes the title row and every line as text into sheet "导出数据" (font 宋体 12,
// the grid's cells 9, centred vertically) under the busy cursor, moves `progress` (when
// given) row by row, then "导出完毕!" and the progress bar back to 0.
bool ExportStringGridToExcel(QTableWidget *grid, QProgressBar *progress = nullptr, QWidget *parent = nullptr);
// The same for a line grid over a model (a LineGrid): its header, then its rows, shown columns only.
bool ExportStringGridToExcel(QTableView *grid, QProgressBar *progress = nullptr, QWidget *parent = nullptr);
