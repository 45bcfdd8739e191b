/*
 * Lists goods items for a grid model by first loading only the matching ids in display order, then
 * reading the shown fields a page at a time as rows are asked for. open records the code prefix
 * and resets sorting, loadIds fills mIds, and rowValues maps a row to a page held in mPages,
 * calling readPage when that page is absent. mPageUse keeps pages from least to most recently
 * used, so readPage can drop the oldest. Each change to the ids (reload, sort, removal) clears the
 * pages, because row numbers shift.
 */
#include "refdata/core/goodsgrid.h"

#include "platform/core/numbertext.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

GoodsGrid::GoodsGrid(QObject *parent) : QAbstractTableModel(parent) {}

GoodsGrid::~GoodsGrid() = default;

// Column numbers used by data, sort and headerData are indexes into this list.
const QList<GoodsGrid::Column> &GoodsGrid::columns()
{
    static const QList<Column> list = {
        {QStringLiteral("F_spid"), QStringLiteral("商品编号"), 64},
        {QStringLiteral("F_goodsname"), QStringLiteral("商品名称"), 150},
        {QStringLiteral("f_goodstyle"), QStringLiteral("规格"), 90},
        {QStringLiteral("F_goodsunit"), QStringLiteral("单位"), 40},
        {QStringLiteral("F_goodsarea"), QStringLiteral("产地"), 100},
        {QStringLiteral("f_saleprice2"), QStringLiteral("零售价"), 60},
        {QStringLiteral("F_qty"), QStringLiteral("数量"), 60},
        {QStringLiteral("F_hyj"), QStringLiteral("会员价"), 60},
        {QStringLiteral("f_fileno"), QStringLiteral("批准文号"), 120},
        {QStringLiteral("F_goodscu"), QStringLiteral("功能主治"), 150},
        {QStringLiteral("F_simplename"), QStringLiteral("简码"), 80},
    };
    return list;
}

const QStringList &GoodsGrid::fields()
{
    // The column fields come first, so a row's values line up with column numbers in data();
    // F_spid must stay first, because readPage keys each row by its first value.
    static const QStringList list = [] {
        QStringList f;
        for (const Column &c : columns())
            f << c.field;
        f << QStringLiteral("F_goodsno") << QStringLiteral("F_produceowner") << QStringLiteral("F_drugform")
          << QStringLiteral("f_ccway");
        return f;
    }();
    return list;
}

bool GoodsGrid::open(const QString &codePrefix, const QSqlDatabase &db)
{
    mDb = db;
    mPrefix = codePrefix;
    // A new condition starts unsorted, as a reopened query does.
    mSortColumn = -1;
    mSortOrder = Qt::AscendingOrder;
    // The reset brackets loadIds so views drop their rows before mIds and the pages change.
    beginResetModel();
    const bool ok = loadIds();
    endResetModel();
    return ok;
}

bool GoodsGrid::reopen()
{
    // Without a stored connection the default connection is used.
    return open(mPrefix, mDb.isValid() ? mDb : QSqlDatabase::database());
}

bool GoodsGrid::loadIds()
{
    mIds.clear();
    mPages.clear();
    mPageUse.clear();
    mError.clear();
    QString sql = QStringLiteral("SELECT F_spid FROM goods WHERE bz = 3");
    QVariantList values;
    if (!mPrefix.isEmpty()) {
        // "Begins with" compared exactly (LIKE folds letter case on one engine only).
        sql += QStringLiteral(" AND substr(F_goodsno, 1, ?) = ?");
        // The prefix length is bound first: prefix "0102" binds 4 and "0102", so substr compares
        // the first four characters of F_goodsno.
        values << int(mPrefix.size()) << mPrefix;
    }
    sql += QStringLiteral(" ORDER BY ");
    if (mSortColumn >= 0) {
        // The column name comes from the fixed list of columns.
        sql += columns().at(mSortColumn).field
            + (mSortOrder == Qt::AscendingOrder ? QStringLiteral(" ASC, ") : QStringLiteral(" DESC, "));
    }
    // F_spid always ends the ORDER BY, so rows with equal sort values keep a fixed order and an
    // unsorted grid runs by id.
    sql += QStringLiteral("F_spid");

    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : std::as_const(values))
            q.addBindValue(v);
        ok = q.exec();
    }
    // mIds was cleared above, so a failed query leaves the grid with no rows.
    if (!ok) {
        mError = q.lastError().text();
        return false;
    }
    while (q.next())
        mIds.append(q.value(0).toLongLong());
    return true;
}

int GoodsGrid::rowOfId(qint64 id) const
{
    const auto it = std::find(mIds.cbegin(), mIds.cend(), id);
    return it == mIds.cend() ? -1 : int(it - mIds.cbegin());
}

qint64 GoodsGrid::idAt(int row) const
{
    return row >= 0 && row < mIds.size() ? mIds.at(row) : 0;
}

QVariant GoodsGrid::value(int row, const QString &field) const
{
    const QStringList &all = fields();
    // Field names match regardless of case: "f_spid" finds F_spid. An unknown field gives an
    // invalid value without reading a page.
    const auto it = std::find_if(all.cbegin(), all.cend(),
                                 [&](const QString &f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
    const QVariantList *values = it == all.cend() ? nullptr : rowValues(row);
    return values ? values->value(int(it - all.cbegin())) : QVariant();
}

void GoodsGrid::removeId(qint64 id)
{
    const int row = rowOfId(id);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    mIds.removeAt(row);
    // Rows after it moved up a place: their pages no longer fit.
    mPages.clear();
    mPageUse.clear();
    endRemoveRows();
}

void GoodsGrid::sortByColumn(int column)
{
    if (column < 0 || column >= columns().size())
        return;
    // Only a column already sorted ascending turns descending; a descending one, or any other
    // column, goes ascending.
    const bool ascendingNow = mSortColumn == column && mSortOrder == Qt::AscendingOrder;
    sort(column, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void GoodsGrid::sort(int column, Qt::SortOrder order)
{
    // Before open has given a connection, sorting is ignored and the order stays.
    if (column < 0 || column >= columns().size() || !mDb.isValid())
        return;
    mSortColumn = column;
    mSortOrder = order;
    beginResetModel();
    loadIds();
    endResetModel();
}

int GoodsGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mIds.size());
}

int GoodsGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant GoodsGrid::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariantList *values = rowValues(index.row());
    if (!values)
        return QVariant();
    // A column beyond the row's values gives an invalid value.
    const QVariant v = values->value(index.column());
    // Quantities and prices as general number text, not in the view's six digits.
    if (role == Qt::DisplayRole && v.metaType().id() == QMetaType::Double)
        return NumberText::plain(v.toDouble());
    return v;
}

QVariant GoodsGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns().size())
        return columns().at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

const QVariantList *GoodsGrid::rowValues(int row) const
{
    if (row < 0 || row >= mIds.size())
        return nullptr;
    // With kPageRows 100, row 250 is on page 2 at offset 50.
    const int page = row / kPageRows;
    if (!mPages.contains(page))
        readPage(page);
    // Moving the page to the end marks it most recently used for eviction in readPage.
    mPageUse.removeOne(page);
    mPageUse.append(page);
    const QList<QVariantList> &rows = mPages[page];
    const int offset = row % kPageRows;
    // A row missing from its page gives null, which data shows as empty.
    return offset < rows.size() ? &rows.at(offset) : nullptr;
}

void GoodsGrid::readPage(int page) const
{
    // Evicts the least recently used pages before inserting, keeping the held pages at kPagesKept.
    while (mPageUse.size() >= kPagesKept)
        mPages.remove(mPageUse.takeFirst());

    const int first = page * kPageRows;
    // The last page may be short: with 250 ids, page 2 reads 50 rows.
    const int count = std::min<int>(kPageRows, int(mIds.size()) - first);
    QList<QVariantList> rows(count);
    // A page past the last id is stored empty, with no query.
    if (count <= 0) {
        mPages.insert(page, rows);
        return;
    }
    QString placeholders;
    // One placeholder per id: three ids give "?,?,?".
    for (int i = 0; i < count; ++i)
        placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + fields().join(QStringLiteral(", "))
              + QStringLiteral(" FROM goods WHERE F_spid IN (") + placeholders + u')');
    for (int i = 0; i < count; ++i)
        q.addBindValue(mIds.at(first + i));
    // The IN query returns rows in no set order, so they are keyed by id and placed in mIds order
    // below.
    QHash<qint64, QVariantList> byId;
    if (q.exec()) {
        const int n = int(fields().size());
        while (q.next()) {
            QVariantList values;
            values.reserve(n);
            for (int c = 0; c < n; ++c)
                values << q.value(c);
            byId.insert(values.first().toLongLong(), values);
        }
    } else {
        // After a failed read the page is still stored, its rows empty, and is not read again
        // while it is held.
        qWarning("goods grid page: %s", qPrintable(q.lastError().text()));
    }
    // A goods another workstation deleted meanwhile stays listed with empty fields until the
    // grid is opened again.
    for (int i = 0; i < count; ++i)
        rows[i] = byId.value(mIds.at(first + i));
    mPages.insert(page, rows);
}
