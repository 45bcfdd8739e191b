/*
 * Copies a query's or a model's rows into ReportData: column names, then one QVariantList per row
 * in column order. fromModel first fetches a lazy model to its end through fetchAllRows, so
 * rowCount() covers every row.
 */
#include "platform/core/reportdata.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlRecord>

ReportData ReportData::fromQuery(QSqlQuery &query)
{
    ReportData data;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        data.columns << record.fieldName(i);
    // An inactive query, or one with no rows, yields the column names and no rows.
    if (!query.isActive() || !query.first())
        return data;
    do {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        data.rows << row;
    } while (query.next());
    return data;
}

ReportData ReportData::fromModel(QAbstractItemModel &model)
{
    fetchAllRows(model);
    ReportData data;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        data.columns << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << model.data(model.index(r, c), Qt::DisplayRole);
        data.rows << row;
    }
    return data;
}

bool fetchAllRows(QAbstractItemModel &model, const std::function<bool()> &afterEach)
{
    while (model.canFetchMore(QModelIndex())) {
        const int before = model.rowCount();
        model.fetchMore(QModelIndex());
        // Without this stop, a model that keeps claiming more but adds nothing would loop forever.
        if (model.rowCount() == before)
            break;
        if (afterEach && !afterEach())
            return false;
    }
    return true;
}
