#pragma once

#include "app/resultmodel.h"
#include "platform/core/reportdata.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class PrintPacer;
class QAbstractItemModel;
class QSqlRecord;
class QTableView;
class QueryFeed;
class RowFilterProxy;

// One column of a data grid: the field it shows, its title (the field's name when empty), its
// width in pixels (-1: the grid's default) and the display format of its numbers ("0.00",
// "#,##0.00"; empty: as stored, NumberText::plain).
struct GridColumn {
    QString field;
    QString title;
    int width = -1;
    QString format = {};
};

// The rows of one SELECT for the data grids: what a query with a static cursor and its data
// source are to the windows. The rows are held in memory once read, so sorting (a title click,
// TF_DM::SortByColumn, sortBy) and filtering act on them and never query again, and they stay
// readable, printable and exportable whatever becomes of the connection afterwards.
// The statement runs beside the program where a second connection sees the same data
// (BackgroundQuery::usable): open() waits for it with the events let through and, past a quiet
// time, the progress "正在查询…" with 取消. Elsewhere it runs on the caller's connection.
// openReadOnly() runs it the same way on a worker's session that can only read.
// Rows are numbered as the grids show them: sorted and filtered.
class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    enum class Fetch {
        All,     // every row before open() returns
        AsShown, // open() returns with the first rows; the rest are read beside the program
                 // (a register or a pick list over tens of thousands of rows)
    };

    // Runs `sql` with its values bound in order. On failure the data set is empty and closed,
    // and lastError() says why. When the user stops it with 取消 the rows, sort, filter and
    // selection shown before stay, wasCancelled() is true and nothing is to be reported (a
    // report of the failure right after it shows no box).
    bool open(const QString &sql, const QVariantList &values = {},
              const QSqlDatabase &db = QSqlDatabase::database(), Fetch fetch = Fetch::All);
    // Waits for the rows not read yet (the progress and 取消 past a quiet time); sorting,
    // filtering and Ctrl+End do so first, so they act on every row. False when cancelled.
    // open() for a statement stored as text that anyone with the right may run (the universal
    // query's): on a session that can only read (ReadOnlyQuery), beside the program like any
    // 查询; on the caller's thread only where no worker's session would see `db`'s data (a
    // SQLite database in memory).
    bool openReadOnly(const QString &sql, const QVariantList &values = {},
                      const QSqlDatabase &db = QSqlDatabase::database(), Fetch fetch = Fetch::All);
    bool fetchAll();
    void close();
    bool isOpen() const;
    QString lastError() const { return mError; }
    // The last open() was stopped by the user (or by another open() meanwhile).
    bool wasCancelled() const { return mCancelled; }

    // What grids show (sorted and filtered), and the rows as read.
    QAbstractItemModel *model() const;
    ResultModel *sourceModel() const { return mSource; }

    int rowCount() const;
    int columnCount() const;
    // Column of a field by name, without regard to letter case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    QString fieldName(int column) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    // The first shown row for which `match` holds, reading rows not read yet as far as needed.
    // A long search lets the events through and, past a quiet time, shows the progress with
    // 取消; -1 when there is none or the user cancelled.
    int findRow(const std::function<bool(int row)> &match);
    // Row of the fetched rows that shown row `row` is.
    int sourceRow(int row) const;
    // The shown rows under their field names, for a print template.
    ReportData reportData() const;
    // The same for 打印 of a long result: the rows not read yet are read, then the shown rows
    // copied, a slice at a time with the events let through; past `quietMs` the print
    // progress shows over `parent` with 取消. Nothing when the user cancels or the data set is
    // opened again meanwhile.
    // The columns go under their field names, or under the titles the grids show.
    enum class ColumnNames { Fields, Titles };
    std::optional<ReportData> printRows(QWidget *parent, int quietMs = 300, ColumnNames names = ColumnNames::Fields);
    // Reads the rows not read yet, for a printout of all of them. A long read shows the print
    // progress over `parent` and keeps the program running; false when the user cancels it
    // (the rows read so far stay). A read shorter than `quietMs` shows nothing.
    bool readAllRows(QWidget *parent, int quietMs = 300);

    // Sorts the rows by `column` (the rows not read yet are read first), the order worked out
    // beside the program; past `quietMs` the progress shows with 取消. The grids keep their
    // current and selected rows, wherever these go, and their scrolling. False when the user
    // cancels: order, current row and scrolling stay as they were.
    bool sortBy(int column, Qt::SortOrder order, int quietMs = 300);
    // The column the rows were last sorted by (-1: none since the last open) and how.
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;
    // The data set whose rows `model` is (a grid's model); null for any other model.
    static DataSet *shownBy(const QAbstractItemModel *model);

    // Client-side filter over the fetched rows; an empty function shows every row.
    using RowFilter = std::function<bool(const QSqlRecord &row)>;
    void setFilter(RowFilter filter);
    void clearFilter() { setFilter({}); }
    bool isFiltered() const;

    // The attached grids' columns (applied again after every open). Empty: every field, under
    // its name.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const { return mColumns; }

    // Shows the rows in `grid` (read-only, whole rows selected, numbers by the one number rule);
    // a click on a column title sorts by that column, and Ctrl+End reaches the last row even of
    // rows read as shown.
    void attach(QTableView *grid);

Q_SIGNALS:
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool openOn(const QString &sql, const QVariantList &values, const QSqlDatabase &db, Fetch fetch, bool readOnly);
    void applyColumns(QTableView *grid) const;
    // Waits for `rows` rows of `feed` (or its end) with the events let through; false when
    // the user cancelled or another statement was opened meanwhile.
    bool waitForQuery(QueryFeed &feed, int rows, quint64 generation);
    // Waits for the rest of the rows under `pacer`; false when cancelled.
    bool readRest(PrintPacer &pacer);
    QWidget *progressParent() const;
    // The shown rows into `data`; `pass` is asked every few rows, and false stops the copy.
    bool copyRows(ReportData *data, ColumnNames names, const std::function<bool(int done, int rows)> &pass) const;

    ResultModel *mSource;
    RowFilterProxy *mProxy;
    bool mCancelled = false;
    QList<GridColumn> mColumns;
    QList<QPointer<QTableView>> mGrids;
    QString mError;
    quint64 mGeneration = 0; // counts the statements opened, so a long copy notices a new one
};
