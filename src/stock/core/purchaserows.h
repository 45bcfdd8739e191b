#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>

// What the lists of stored purchase documents (approved plans, documents waiting for the
// stock-in audit) read of every head and every line; each list adds its own columns after them.
struct PurchaseHeadRow {
    QString number;       // trimmed
    QString date;
    qint64 supplierId = 0;
    QString supplierName; // trimmed
    QString buyer;        // trimmed
    QString maker;
    double total = 0;
};

struct PurchaseLineRow {
    int index = 0;
    qint64 goodsId = 0;
    QString name, spec, origin, unit;
    double qty = 0, price = 0, amount = 0;
    QString remark;
};

namespace PurchaseRows {

// The statement's first columns, in this order: number, date, supplier id, supplier name,
// buyer, maker, total (7 columns).
void readHead(const QSqlQuery &q, PurchaseHeadRow *head);
// index, goods id, name, spec, origin, unit, qty, price, amount, remark (10 columns).
void readLine(const QSqlQuery &q, PurchaseLineRow *line);

// Runs `sql` with `values` bound, forward only, and appends each row read by `read` to `out`
// (emptied first).
template <class Row>
DbResult read(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QList<Row> *out,
              const std::function<void(const QSqlQuery &, Row *)> &read);

} // namespace PurchaseRows

template <class Row>
DbResult PurchaseRows::read(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QList<Row> *out,
                            const std::function<void(const QSqlQuery &, Row *)> &read)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return DbResult::failure(q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next()) {
        Row row;
        read(q, &row);
        out->append(row);
    }
    return DbResult::success();
}
