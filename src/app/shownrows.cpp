#include "app/shownrows.h"

#include <QSortFilterProxyModel>
#include <QSqlQueryModel>
#include <QSqlRecord>

ShownRows::ShownRows(QAbstractItemModel *shown) : mShown(shown)
{
    QAbstractItemModel *model = shown;
    while (auto *proxy = qobject_cast<QSortFilterProxyModel *>(model)) {
        mProxies << proxy;
        model = proxy->sourceModel();
    }
    mQuery = qobject_cast<QSqlQueryModel *>(model);
    // Only a plain query model maps its columns one to one onto the result's; a proxy that
    // sorts or filters keeps its source's columns.
    if (mQuery && mQuery->metaObject() == &QSqlQueryModel::staticMetaObject && mQuery->query().isSelect()) {
        mResult = mQuery->query();
        mColumns = mQuery->record().count();
    } else {
        mQuery = nullptr;
    }
}

int ShownRows::rowCount() const
{
    return mShown ? mShown->rowCount() : 0;
}

void ShownRows::read(int row, const QList<int> &columns, QVariantList *out)
{
    if (!mQuery) {
        for (const int c : columns)
            *out << mShown->data(mShown->index(row, c), Qt::EditRole);
        return;
    }
    int source = row;
    for (QSortFilterProxyModel *proxy : std::as_const(mProxies))
        source = proxy->mapToSource(proxy->index(source, 0)).row();
    if (source < 0 || !mResult.seek(source)) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            *out << QVariant();
        return;
    }
    for (const int c : columns)
        *out << (c >= 0 && c < mColumns ? mResult.value(c) : QVariant());
}
