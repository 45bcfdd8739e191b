#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The goods items of the catalogue's grid (its query "select * from goods" with the condition of
// the chosen category), loaded lazily: opening reads only the ids of the listed goods, in order;
// the shown fields are read a page at a time when the grid first asks for them. With tens of
// thousands of goods the catalogue so opens, sorts and locates a goods without reading every
// row, which a fully fetched DataSet would do.
//
// Sorting happens in the database (a title click orders the ids again), so it covers every
// listed goods, not only the rows already read.
class GoodsGrid : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GoodsGrid(QObject *parent = nullptr);
    ~GoodsGrid() override;

    // The grid's columns in order (field, title, width in pixels).
    struct Column {
        QString field;
        QString title;
        int width;
    };
    static const QList<Column> &columns();
    // Every field a row carries: the grid's columns and the fields the window reads from the
    // current row without showing them.
    static const QStringList &fields();

    // Lists the goods items (bz = 3) whose F_goodsno begins with `codePrefix`, every goods item
    // when it is empty; in id order. False when the query fails (lastError() says why; the grid
    // is then empty).
    bool open(const QString &codePrefix, const QSqlDatabase &db = QSqlDatabase::database());
    // The same condition once more (a goods was saved): new, changed and deleted goods show.
    bool reopen();
    QString codePrefix() const { return mPrefix; }
    QString lastError() const { return mError; }

    // Row of goods `id` among the listed goods, -1 when it is not listed.
    int rowOfId(qint64 id) const;
    qint64 idAt(int row) const;
    // A field of fields() at a row; invalid outside the rows.
    QVariant value(int row, const QString &field) const;
    // Drops a deleted goods from the list.
    void removeId(qint64 id);

    // A click on a column title: ascending on the first click, descending on the next click on
    // the same title, ascending after that; another title starts ascending.
    void sortByColumn(int column);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return mSortColumn; }
    Qt::SortOrder sortOrder() const { return mSortOrder; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows read per page, and how many pages are kept.
    static constexpr int kPageRows = 100;
    static constexpr int kPagesKept = 32;

private:
    bool loadIds();
    const QVariantList *rowValues(int row) const;
    void readPage(int page) const;

    QSqlDatabase mDb;
    QString mPrefix;
    QString mError;
    QList<qint64> mIds;
    int mSortColumn = -1;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    // Rows read so far, by page; the least recently used pages go first.
    mutable QHash<int, QList<QVariantList>> mPages;
    mutable QList<int> mPageUse;
};
