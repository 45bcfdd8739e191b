#pragma once

#include <QList>
#include <QVariant>

class QAbstractItemModel;
class QSortFilterProxyModel;
class ResultModel;

// The rows a grid shows (sorted and filtered), read for a printout or an export. Through the
// sort proxies each value costs a mapping; for a year of rows that stood the program still for
// seconds. Where the grid shows a data set's rows through sort proxies, a row is mapped once
// and its values are taken from the rows held in memory; any other model is read value by
// value. Rows not read yet are not read here.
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
    const ResultModel *mRows = nullptr;
};
