#include "app/dataset.h"

#include "app/gridwidths.h"
#include "app/numberdelegate.h"
#include "app/pdm.h"
#include "app/resultmodel.h"
#include "app/shownrows.h"
#include "app/sortcolumn.h"
#include "app/windows.h"
#include "platform/core/backgroundquery.h"
#include "platform/core/readonlyquery.h"
#include "platform/core/usercancel.h"
#include "platform/core/databaselink.h"
#include "platform/printprogress.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QThreadPool>

#include <atomic>
#include <climits>
#include <memory>
#include <optional>

namespace {

// Before the progress of a 查询 shows: a quick one shows nothing.
constexpr int kQuietMs = 300;
// The rows a data set read as shown has when open() returns: a grid's first screens.
constexpr int kFirstRows = 256;

} // namespace

class RowFilterProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setRowFilter(DataSet::RowFilter filter)
    {
        mFilter = std::move(filter);
        invalidateFilter();
    }
    bool hasRowFilter() const { return static_cast<bool>(mFilter); }

    // Row headers count the rows as shown, 1 to n, whatever the sort or filter.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return section + 1;
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

    // The rows are put in order in the data set's rows themselves (ResultModel::reorder), in
    // an order worked out once from the column's typed values: a year of tickets sorted here,
    // row by row through the model, stood the program still for one to four seconds. This
    // proxy only filters; its own sort stays off, and the sorted column is kept here.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override
    {
        if (column < 0) {
            mSortColumn = -1;
            mSortOrder = Qt::AscendingOrder;
            QSortFilterProxyModel::sort(-1);
            return;
        }
        auto *source = static_cast<ResultModel *>(sourceModel());
        if (column >= source->columnCount())
            return;
        fetchAllRows(*source);
        applyOrder(column, order, ResultModel::ordered(source->rows(), SortColumn::order(source->rows(), column, order)));
    }
    // `rows`: the source's rows sorted by `column` in `order`.
    void applyOrder(int column, Qt::SortOrder order, ResultModel::Order rows)
    {
        static_cast<ResultModel *>(sourceModel())->reorder(std::move(rows));
        mSortColumn = column;
        mSortOrder = order;
    }
    int sortedColumn() const { return mSortColumn; }
    Qt::SortOrder sortedOrder() const { return mSortOrder; }

    // The rows changed: the filtered row's fields are read again.
    void forgetReadRows() { mRow.clear(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        if (!mFilter)
            return true;
        // One record filled row after row: a record per row copied every field's description.
        auto *source = static_cast<ResultModel *>(sourceModel());
        if (mRow.isEmpty())
            mRow = source->record();
        for (int c = 0; c < mRow.count(); ++c)
            mRow.setValue(c, source->value(sourceRow, c));
        return mFilter(mRow);
    }

private:
    DataSet::RowFilter mFilter;
    int mSortColumn = -1;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    mutable QSqlRecord mRow; // the row a filter is asked about
};

DataSet::DataSet(QObject *parent)
    : QObject(parent), mSource(new ResultModel(this)), mProxy(new RowFilterProxy(this))
{
    mProxy->setSourceModel(mSource);
    const auto forget = [this] { mProxy->forgetReadRows(); };
    connect(mSource, &QAbstractItemModel::modelReset, mProxy, forget);
    connect(mSource, &QAbstractItemModel::rowsInserted, mProxy, forget);
    connect(mSource, &QAbstractItemModel::rowsRemoved, mProxy, forget);
    connect(mSource, &QAbstractItemModel::dataChanged, mProxy, forget);
}

DataSet::~DataSet() = default;

bool DataSet::open(const QString &sql, const QVariantList &values, const QSqlDatabase &db, Fetch fetch)
{
    return openOn(sql, values, db, fetch, false);
}

bool DataSet::openReadOnly(const QString &sql, const QVariantList &values, const QSqlDatabase &db, Fetch fetch)
{
    if (BackgroundQuery::usable(db, BackgroundQuery::Session::ReadOnly))
        return openOn(sql, values, db, fetch, true);
    const DbResult r = ReadOnlyQuery::run(
        [&](QSqlDatabase ro) { return openOn(sql, values, ro, fetch, false) ? DbResult::success() : DbResult::failure(mError); },
        db);
    if (!r && !mCancelled && mError.isEmpty())
        mError = r.reason;
    return r.ok;
}

bool DataSet::openOn(const QString &sql, const QVariantList &values, const QSqlDatabase &db, Fetch fetch, bool readOnly)
{
    mError.clear();
    mCancelled = false;
    const quint64 generation = ++mGeneration;
    const auto fail = [this](const QString &why) {
        mError = why;
        mProxy->setRowFilter({});
        mProxy->sort(-1);
        mSource->clear();
        return false;
    };
    QSqlRecord record;
    ResultModel::Rows rows;
    std::shared_ptr<QueryFeed> rest;
    const auto session = readOnly ? BackgroundQuery::Session::ReadOnly : BackgroundQuery::Session::Program;
    if (std::shared_ptr<QueryFeed> feed = readOnly || BackgroundQuery::usable(db) ? BackgroundQuery::start(db, sql, values, session)
                                                                                  : nullptr) {
        if (!waitForQuery(*feed, fetch == Fetch::All ? INT_MAX : kFirstRows, generation)) {
            // What was shown before stays, as it was. The rows read so far go with the feed,
            // let go of beside the program: the worker may be done with it already.
            feed->cancel();
            QThreadPool::globalInstance()->start([feed = std::move(feed)] { Q_UNUSED(feed); });
            mCancelled = true;
            UserCancel::note();
            return false;
        }
        if (!feed->error().isEmpty()) {
            // The box that reports the failure says, as for a statement of this thread, that
            // the connection was lost or cannot be opened.
            DatabaseLink::leaveNote(feed->note());
            return fail(feed->error());
        }
        record = feed->record();
        // Read as shown, the grid starts with its first rows; the rest follow beside the program.
        bool last = false;
        rows = feed->take(&last, fetch == Fetch::All ? -1 : kFirstRows);
        if (!last)
            rest = std::move(feed);
    } else {
        // A connection of its own would not see these rows (a database in memory, a
        // transaction's rows, a connection other than the program's, such as the universal
        // query's read-only one): they are read here, in slices with the events let through
        // and, past a quiet time, the progress with 取消, however many there are.
        QSqlQuery q(db);
        QueryFeed read;
        PrintPacer pacer(progressParent(), kQuietMs, QStringLiteral("查询"));
        bool stopped = false;
        const bool ran = BackgroundQuery::runAndRead(q, sql, values, read, [&] {
            stopped = !pacer.pass([&read](PrintProgress &p) { return p.reading(read.rowsRead()); })
                      || generation != mGeneration;
            return !stopped;
        });
        if (stopped) {
            // The rest of the rows are not fetched to be thrown away.
            BackgroundQuery::interrupt(db);
            q.clear();
            mCancelled = true;
            UserCancel::note();
            return false;
        }
        if (!ran)
            return fail(q.lastError().text());
        if (!read.error().isEmpty())
            return fail(read.error());
        record = read.record();
        rows = read.take();
    }
    // A new query starts unsorted and unfiltered, as a reopened data set does.
    mProxy->setRowFilter({});
    mProxy->sort(-1);
    mSource->setResult(record, std::move(rows), std::move(rest));
    for (const GridColumn &c : std::as_const(mColumns)) {
        const int col = fieldIndex(c.field);
        if (col >= 0 && !c.title.isEmpty())
            mSource->setHeaderData(col, Qt::Horizontal, c.title);
    }
    for (const QPointer<QTableView> &grid : std::as_const(mGrids))
        if (grid) {
            applyColumns(grid);
            Windows::fitToColumns(grid);
            // A new result is read from its first row, wherever the last one was left.
            grid->scrollToTop();
        }
    emit opened();
    return true;
}

QWidget *DataSet::progressParent() const
{
    for (const QPointer<QTableView> &grid : mGrids)
        if (grid)
            return grid->window();
    // A data set no grid shows (a lookup behind a button) belongs to its window all the same.
    auto *owner = qobject_cast<QWidget *>(parent());
    return owner ? owner->window() : nullptr;
}

bool DataSet::waitForQuery(QueryFeed &feed, int rows, quint64 generation)
{
    // A statement of a few milliseconds is simply waited for.
    if (feed.waitFor(rows, PrintProgress::kSliceMs / 2))
        return true;
    PrintPacer pacer(progressParent(), kQuietMs, QStringLiteral("查询"));
    for (;;) {
        const bool done = feed.waitFor(rows, PrintProgress::kSliceMs / 4);
        if (generation != mGeneration)
            return false;
        if (done)
            return true;
        const bool go = pacer.pass([&feed](PrintProgress &p) {
            return feed.hasRecord() && feed.rowsRead() > 0 ? p.reading(feed.rowsRead()) : p.querying();
        });
        if (!go || generation != mGeneration)
            return false;
    }
}

bool DataSet::readRest(PrintPacer &pacer)
{
    const quint64 generation = mGeneration;
    while (mSource->isReading()) {
        mSource->waitForRows(PrintProgress::kSliceMs / 4);
        if (!mSource->isReading())
            break;
        if (!pacer.pass([this](PrintProgress &p) { return p.reading(mSource->rowsRead()); }) || generation != mGeneration)
            return false;
    }
    return generation == mGeneration;
}

bool DataSet::fetchAll()
{
    if (!mSource->isReading() || mSource->waitForRows(PrintProgress::kSliceMs / 2))
        return true;
    PrintPacer pacer(progressParent(), kQuietMs, QStringLiteral("查询"));
    return readRest(pacer);
}

void DataSet::close()
{
    ++mGeneration;
    mProxy->setRowFilter({});
    mProxy->sort(-1);
    mSource->clear();
}

bool DataSet::isOpen() const
{
    return mSource->columnCount() > 0;
}

QAbstractItemModel *DataSet::model() const
{
    return mProxy;
}

int DataSet::rowCount() const
{
    return mProxy->rowCount();
}

int DataSet::columnCount() const
{
    return mSource->columnCount();
}

ReportData DataSet::reportData() const
{
    fetchAllRows(*mSource);
    ReportData data;
    copyRows(&data, ColumnNames::Fields, nullptr);
    return data;
}

bool DataSet::copyRows(ReportData *data, ColumnNames names, const std::function<bool(int done, int rows)> &pass) const
{
    for (int c = 0; c < columnCount(); ++c)
        data->columns << (names == ColumnNames::Fields ? fieldName(c)
                                                       : mProxy->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    QList<int> all;
    for (int c = 0; c < columnCount(); ++c)
        all << c;
    ShownRows shown(mProxy);
    const int rows = shown.rowCount();
    data->rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(all.size());
        shown.read(r, all, &row);
        data->rows << std::move(row);
        if (pass && (r & 127) == 127 && !pass(r + 1, rows))
            return false;
    }
    return true;
}

bool DataSet::readAllRows(QWidget *parent, int quietMs)
{
    PrintPacer pacer(parent, quietMs);
    return readRest(pacer);
}

std::optional<ReportData> DataSet::printRows(QWidget *parent, int quietMs, ColumnNames names)
{
    PrintPacer pacer(parent, quietMs);
    if (!readRest(pacer))
        return std::nullopt;
    // The rows a grid shows go through its sort proxy: for a year of rows a second, so they
    // are taken in slices with the events let through.
    const quint64 generation = mGeneration;
    ReportData data;
    const bool copied = copyRows(&data, names, [&](int done, int rows) {
        return pacer.pass([&](PrintProgress &p) { return p.copying(done, rows); }) && generation == mGeneration;
    });
    if (!copied)
        return std::nullopt;
    return data;
}

int DataSet::fieldIndex(const QString &name) const
{
    const QSqlRecord &rec = mSource->record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DataSet::fieldName(int column) const
{
    return mSource->record().fieldName(column);
}

QVariant DataSet::value(int row, int column) const
{
    if (row < 0 || row >= mProxy->rowCount() || column < 0 || column >= mSource->columnCount())
        return QVariant();
    return mProxy->data(mProxy->index(row, column), Qt::EditRole);
}

QVariant DataSet::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

int DataSet::findRow(const std::function<bool(int row)> &match)
{
    // The rows read so far first, then the rest as it arrives: what is sought may be the last
    // of three years of rows. Going through them is itself up to a second's work, so all of it
    // runs in slices with the events let through, past a quiet time behind the progress with
    // 取消 (the one Ctrl+End shows).
    const quint64 generation = mGeneration;
    PrintPacer pacer(progressParent(), kQuietMs, QStringLiteral("查询"));
    const auto go = [&] {
        return pacer.pass([this](PrintProgress &p) { return p.reading(mSource->rowsRead()); })
               && generation == mGeneration;
    };
    for (int r = 0;; ++r) {
        while (r >= rowCount()) {
            if (!mSource->isReading())
                return -1;
            mSource->waitForRows(PrintProgress::kSliceMs / 4);
            if (r >= rowCount() && !go())
                return -1;
        }
        if (match(r))
            return r;
        if ((r & 255) == 255 && !go())
            return -1;
    }
}

int DataSet::sourceRow(int row) const
{
    return mProxy->mapToSource(mProxy->index(row, 0)).row();
}

DataSet *DataSet::shownBy(const QAbstractItemModel *model)
{
    auto *rows = model ? qobject_cast<DataSet *>(model->parent()) : nullptr;
    return rows && rows->model() == model ? rows : nullptr;
}

int DataSet::sortColumn() const
{
    return mProxy->sortedColumn();
}

Qt::SortOrder DataSet::sortOrder() const
{
    return mProxy->sortedOrder();
}

bool DataSet::sortBy(int column, Qt::SortOrder order, int quietMs)
{
    if (column < 0 || column >= columnCount())
        return false;
    const quint64 generation = mGeneration;
    PrintPacer pacer(progressParent(), quietMs, QStringLiteral("排序"));
    if (mSource->isReading() && !mSource->waitForRows(PrintProgress::kSliceMs / 2) && !readRest(pacer))
        return false;
    // The rows in their new order are made beside the program from a copy of them (a copy
    // costs nothing); the grid keeps showing its rows meanwhile, and 取消 leaves them as they are.
    struct Job {
        ResultModel::Rows rows;
        ResultModel::Order order;
        std::atomic<bool> stop{false};
    };
    auto job = std::make_shared<Job>();
    job->rows = mSource->rows();
    const int rows = int(job->rows.size());
    const bool done = pacer.runBeside(
        [job, column, order] {
            const std::vector<int> sorted = SortColumn::order(job->rows, column, order, &job->stop);
            if (!sorted.empty() && !job->stop)
                job->order = ResultModel::ordered(job->rows, sorted);
            job->rows = {};
        },
        [this, generation](PrintProgress &p) { return p.sorting() && generation == mGeneration; });
    if (!done) {
        job->stop = true;
        return false;
    }
    if (generation != mGeneration || int(job->order.rows.size()) != rows || mSource->rowCount() != rows)
        return false;
    mProxy->applyOrder(column, order, std::move(job->order));
    return true;
}

void DataSet::setFilter(RowFilter filter)
{
    fetchAll();
    mProxy->setRowFilter(std::move(filter));
}

bool DataSet::isFiltered() const
{
    return mProxy->hasRowFilter();
}

void DataSet::setColumns(const QList<GridColumn> &columns)
{
    mColumns = columns;
    for (const QPointer<QTableView> &grid : std::as_const(mGrids))
        if (grid)
            applyColumns(grid);
}

void DataSet::attach(QTableView *grid)
{
    grid->setModel(mProxy);
    grid->setItemDelegate(new NumberDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSortingEnabled(false);
    grid->horizontalHeader()->setSectionsClickable(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid,
            [grid](int column) { TF_DM::SortByColumn(grid, column); });
    grid->installEventFilter(this);
    mGrids.append(grid);
    applyColumns(grid);
    GridWidths::follow(grid);
}

bool DataSet::eventFilter(QObject *watched, QEvent *event)
{
    // A grid only knows the rows read so far; Ctrl+End means the last row of all. Stopped with
    // 取消, it means nothing: the grid stays on its row and where it was scrolled to, not on the
    // last of the rows read meanwhile.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_End && key->modifiers().testFlag(Qt::ControlModifier) && !fetchAll())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void DataSet::applyColumns(QTableView *grid) const
{
    QHeaderView *header = grid->horizontalHeader();
    const int count = mSource->columnCount();
    if (auto *numbers = qobject_cast<NumberDelegate *>(grid->itemDelegate())) {
        numbers->clearFormats();
        for (const GridColumn &c : mColumns)
            numbers->setColumnFormat(fieldIndex(c.field), c.format);
    }
    // A column without a width of its own is as wide as its title and values, not the grid's
    // default: the columns of a wide report then fit beside each other.
    const int unset = header->minimumSectionSize();
    if (mColumns.isEmpty()) {
        for (int c = 0; c < count; ++c) {
            grid->setColumnHidden(c, false);
            grid->setColumnWidth(c, unset);
        }
        GridWidths::fitContent(grid);
        return;
    }
    QList<int> shown;
    for (const GridColumn &c : mColumns) {
        const int col = fieldIndex(c.field);
        if (col < 0 || shown.contains(col))
            continue;
        shown.append(col);
        grid->setColumnWidth(col, c.width >= 0 ? c.width : unset);
    }
    for (int c = 0; c < count; ++c)
        grid->setColumnHidden(c, !shown.contains(c));
    for (int i = 0; i < shown.size(); ++i)
        header->moveSection(header->visualIndex(shown.at(i)), i);
    GridWidths::fitContent(grid);
}
