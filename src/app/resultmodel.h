#pragma once

#include "platform/core/rowstore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlRecord>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <vector>

class QueryFeed;

// The rows of one SELECT held in memory for the data grids: the fields with their declared
// types, the rows (as read, or as last sorted: an order over the rows as read), the titles the
// grids show. Read-only. The rows are held in a few large blocks (RowStore), so a result of
// millions of rows is read, sorted and let go of with little work. Rows once read stay readable
// whatever becomes of the connection that read them (a server restart used to blank every
// shown result). Rows still being read beside the program arrive in blocks; canFetchMore()
// says so, and fetchMore() waits for the next block.
class ResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Rows = RowStore;

    explicit ResultModel(QObject *parent = nullptr);
    ~ResultModel() override;

    // Shows `record`'s fields and `rows`; `rest` brings the rows still to come (none: all are in).
    void setResult(const QSqlRecord &record, Rows rows, std::shared_ptr<QueryFeed> rest = {});
    void clear();

    // The fields (names and declared types), without values.
    const QSqlRecord &record() const { return mRecord; }
    QVariantList row(int row) const { return mRows.row(row); }
    // One value of a row (an invalid QVariant outside the rows and columns).
    QVariant value(int row, int column) const { return mRows.value(row, column); }
    // Every row read so far: a copy costs nothing and stays as it is, whatever this model does
    // afterwards, so a worker thread may read it.
    const Rows &rows() const { return mRows; }
    // The rows in a new order, made from a copy of rows() anywhere (a worker thread): row i
    // becomes the row that was `order[i]` (every row once). Only row numbers are put in order;
    // the values stay where they are.
    struct Order {
        Rows rows;
        std::vector<int> newRow; // where each row went
    };
    static Order ordered(const Rows &rows, const std::vector<int> &order);
    // Takes the rows in `order` (made from rows() as they are now). The views keep their
    // current and selected rows, wherever these go, and their scrolling.
    void reorder(Order order);
    // Rows still to come from the reader.
    bool isReading() const { return static_cast<bool>(mRest); }
    // Appends the rows read meanwhile, as many as fit in a short time (the rest at the next
    // call); false when none came.
    bool takeArrived();
    // Waits up to `ms` for rows, appends them; true once every row is in.
    bool waitForRows(int ms);
    // Rows read so far by the reader, shown or not.
    int rowsRead() const;
    // What ended the reading of the rest early (empty: nothing).
    QString readError() const { return mReadError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

private:
    void append(Rows rows, bool last);
    void stopReading();

    QSqlRecord mRecord;
    Rows mRows;
    QList<QVariant> mTitles;
    std::shared_ptr<QueryFeed> mRest;
    QString mReadError;
    QTimer mArrivals; // takes the rows the reader has read, while it reads
    int mSlice = 0; // rows appended at once, as many as fit in a hand-over's time
};
