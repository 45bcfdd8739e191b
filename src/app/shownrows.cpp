/*
 * At construction it walks down the chain of sort/filter proxies to the model beneath. When that
 * model is a ResultModel, read maps a shown row through each proxy once, outermost first, and
 * copies the values from the stored rows; otherwise it reads every value through the shown model's
 * edit role.
 */
#include "app/shownrows.h"

#include "app/resultmodel.h"

#include <QSortFilterProxyModel>

ShownRows::ShownRows(QAbstractItemModel *shown) : mShown(shown)
{
    QAbstractItemModel *model = shown;
    // The walk stops at the first model that is not a proxy.
    while (auto *proxy = qobject_cast<QSortFilterProxyModel *>(model)) {
        mProxies << proxy;
        model = proxy->sourceModel();
    }
    // A proxy that sorts or filters keeps its source's columns, so they map one to one.
    mRows = qobject_cast<const ResultModel *>(model);
}

int ShownRows::rowCount() const
{
    return mShown ? mShown->rowCount() : 0;
}

void ShownRows::read(int row, const QList<int> &columns, QVariantList *out)
{
    if (!mRows) {
        for (const int c : columns)
            *out << mShown->data(mShown->index(row, c), Qt::EditRole);
        return;
    }
    int source = row;
    for (QSortFilterProxyModel *proxy : std::as_const(mProxies))
        source = proxy->mapToSource(proxy->index(source, 0)).row();
    // One invalid value per column keeps `out` aligned with `columns`.
    if (source < 0 || source >= mRows->rowCount()) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            *out << QVariant();
        return;
    }
    mRows->rows().appendValues(source, columns, out);
}
