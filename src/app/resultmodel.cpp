#include "app/resultmodel.h"

#include "platform/core/backgroundquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <utility>

namespace {

// How often the rows read beside the program are added to the grids.
constexpr int kArrivalMs = 40;
// How long one hand-over of rows may hold the program. Rows come in slices as large as the
// ones before showed fit in the time (the grids and their proxy take longer per row as the
// result grows); what is left goes at the next turn of the event loop, which then comes at
// once. A slower program (a loaded machine) had taken ever larger blocks at once at the end
// of a long read.
constexpr qint64 kHandOverNs = 15'000'000;
constexpr int kFirstSlice = 4096;
constexpr int kFewestInSlice = 256;
constexpr int kMostInSlice = 65536;

// A long result is a few hundred large blocks; letting go of them (memory given back to the
// system) is still left to a thread beside the program, whether the rows are replaced, cleared
// or their window closes. Held as a value and a text per cell, three years of tickets took
// seconds to free, and the allocator's tidying afterwards held up the next 查询.
void freeBeside(ResultModel::Rows &&rows)
{
    if (rows.heapBlocks() < 64 || !QCoreApplication::instance()) {
        rows.clear();
        return;
    }
    QThreadPool::globalInstance()->start([rows = std::move(rows)] { Q_UNUSED(rows); });
}

} // namespace

ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent)
{
    mArrivals.setInterval(kArrivalMs);
    connect(&mArrivals, &QTimer::timeout, this, [this] { takeArrived(); });
}

ResultModel::~ResultModel()
{
    stopReading();
    freeBeside(std::move(mRows));
}

void ResultModel::stopReading()
{
    mArrivals.stop();
    if (mRest)
        mRest->cancel();
    mRest.reset();
}

void ResultModel::setResult(const QSqlRecord &record, Rows rows, std::shared_ptr<QueryFeed> rest)
{
    beginResetModel();
    stopReading();
    mRecord = record;
    mRecord.clearValues();
    freeBeside(std::exchange(mRows, std::move(rows)));
    mTitles = QList<QVariant>(mRecord.count());
    mReadError.clear();
    mRest = std::move(rest);
    mSlice = kFirstSlice;
    endResetModel();
    if (mRest) {
        mArrivals.setInterval(kArrivalMs);
        mArrivals.start();
    }
}

void ResultModel::clear()
{
    beginResetModel();
    stopReading();
    mRecord = QSqlRecord();
    freeBeside(std::exchange(mRows, {}));
    mTitles.clear();
    mReadError.clear();
    endResetModel();
}

void ResultModel::append(Rows rows, bool last)
{
    // The reader is let go before the rows are announced, so a view of them already sees that
    // none are left to come (a footer sums then). The reader sends its last rows with its end.
    if (last && mRest) {
        mReadError = mRest->error();
        mArrivals.stop();
        mRest.reset();
    }
    if (rows.isEmpty())
        return;
    const int first = int(mRows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    mRows.append(std::move(rows));
    endInsertRows();
}

ResultModel::Order ResultModel::ordered(const Rows &rows, const std::vector<int> &order)
{
    Order out;
    out.rows = rows.ordered(order);
    out.newRow.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        out.newRow[size_t(order[i])] = int(i);
    return out;
}

void ResultModel::reorder(Order order)
{
    if (order.rows.size() != mRows.size() || qsizetype(order.newRow.size()) != mRows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    freeBeside(std::exchange(mRows, std::move(order.rows)));
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(order.newRow[size_t(i.row())], i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool ResultModel::takeArrived()
{
    if (!mRest)
        return false;
    QElapsedTimer handOver;
    handOver.start();
    bool came = false;
    for (;;) {
        const int asked = mSlice;
        bool last = false;
        Rows rows = mRest->take(&last, asked);
        const qsizetype n = rows.size();
        came = came || n > 0;
        QElapsedTimer one;
        one.start();
        append(std::move(rows), last);
        const qint64 ns = one.nsecsElapsed();
        if (n == asked) {
            if (ns > kHandOverNs / 2)
                mSlice = qMax(kFewestInSlice, mSlice / 2);
            else if (ns < kHandOverNs / 8)
                mSlice = qMin(kMostInSlice, mSlice * 2);
        }
        if (!mRest || n < asked) {
            mArrivals.setInterval(kArrivalMs);
            return came;
        }
        if (handOver.nsecsElapsed() >= kHandOverNs) {
            mArrivals.setInterval(0);
            return came;
        }
    }
}

bool ResultModel::waitForRows(int ms)
{
    if (!mRest)
        return true;
    mRest->waitForMore(ms);
    takeArrived();
    return !mRest;
}

int ResultModel::rowsRead() const
{
    return mRest ? mRest->rowsRead() : int(mRows.size());
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mRows.size());
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRecord.count();
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid())
        return {};
    return mRows.value(index.row(), index.column());
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0
        && section < mRecord.count()) {
        const QVariant title = mTitles.value(section);
        if (title.isValid())
            return title;
        if (role == Qt::DisplayRole)
            return mRecord.fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ResultModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
        || section >= mTitles.size())
        return false;
    mTitles[section] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ResultModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool ResultModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && mRest;
}

void ResultModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !mRest)
        return;
    // Waits for the next block (the reader is at most one block ahead of it), or the end.
    const int before = int(mRows.size());
    while (mRest && int(mRows.size()) == before)
        waitForRows(kArrivalMs);
}
