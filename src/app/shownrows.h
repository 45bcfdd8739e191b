#pragma once

#include <QList>
#include <QSqlQuery>
#include <QVariant>

class QAbstractItemModel;
class QSortFilterProxyModel;
class QSqlQueryModel;

// The rows a grid shows (sorted and filtered), read for a printout or an export. Through the
// sort proxies and the query model each value costs a mapping and a seek of the result; for a
// year of rows that stood the program still for seconds. Where the grid shows a query through
// sort proxies, a row is mapped once and its values are read from the result directly;
// any other model is read value by value. Rows not read yet are not read here.
class ShownRows
{
public:
    explicit ShownRows(QAbstractItemModel *shown);

    int rowCount() const;
    // The values (as the grid's edit role gives them) of shown row `row` in the shown model's
    // `columns`, appended to `out`.
    void read(int row, const QList<int> &columns, QVariantList *out);

private:
    QAbstractItemModel *mShown;
    QList<QSortFilterProxyModel *> mProxies; // the shown model first
    QSqlQueryModel *mQuery = nullptr;
    QSqlQuery mResult; // the query model's own result, shared
    int mColumns = 0;
};
