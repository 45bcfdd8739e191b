#pragma once

#include "platform/core/boundquery.h"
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

// Runs `sql` with `values` bound, forward only, and appends each row read by `read` to `out`
// (emptied first).
template <class Row>
DbResult read(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QList<Row> *out,
              const std::function<void(const QSqlQuery &, Row *)> &read);

// The heads of head table `headTable` meeting `condition` (texts from the code, never typed),
// in the order of their numbers, dated by `dateColumn`: the shared head columns, then
// `moreColumns` of the head (p.) from column 7 on, read by `readMore`.
template <class Head>
DbResult heads(const QSqlDatabase &db, const QString &headTable, const QString &dateColumn, const QString &moreColumns,
               const QString &condition, QList<Head> *out, const std::function<void(const QSqlQuery &, Head *)> &readMore);

// The stored lines of document `number` in line table `lineTable` (a name from the code, never
// typed), in the order of F_index: the shared line columns, then `moreColumns` of the line
// (m.) or its goods (g.) from column 10 on, read by `readMore`.
template <class Line>
DbResult lines(const QSqlDatabase &db, const QString &lineTable, const QString &moreColumns, const QString &number,
               QList<Line> *out, const std::function<void(const QSqlQuery &, Line *)> &readMore);

// Internal: the statements heads() and lines() run.
QString headsStatement(const QString &headTable, const QString &dateColumn, const QString &moreColumns,
                       const QString &condition);
QString linesStatement(const QString &lineTable, const QString &moreColumns);
void readLine(const QSqlQuery &q, PurchaseLineRow *line);

} // namespace PurchaseRows

template <class Row>
DbResult PurchaseRows::read(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QList<Row> *out,
                            const std::function<void(const QSqlQuery &, Row *)> &read)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!runBound(q, sql, values))
        return DbResult::failure(q.lastError());
    while (q.next()) {
        Row row;
        read(q, &row);
        out->append(row);
    }
    return DbResult::success();
}

template <class Head>
DbResult PurchaseRows::heads(const QSqlDatabase &db, const QString &headTable, const QString &dateColumn,
                             const QString &moreColumns, const QString &condition, QList<Head> *out,
                             const std::function<void(const QSqlQuery &, Head *)> &readMore)
{
    return read<Head>(db, headsStatement(headTable, dateColumn, moreColumns, condition), {}, out,
                      [&readMore](const QSqlQuery &q, Head *h) {
                          readHead(q, h);
                          readMore(q, h);
                      });
}

template <class Line>
DbResult PurchaseRows::lines(const QSqlDatabase &db, const QString &lineTable, const QString &moreColumns,
                             const QString &number, QList<Line> *out,
                             const std::function<void(const QSqlQuery &, Line *)> &readMore)
{
    return read<Line>(db, linesStatement(lineTable, moreColumns), {number.trimmed()}, out,
                      [&readMore](const QSqlQuery &q, Line *l) {
                          readLine(q, l);
                          readMore(q, l);
                      });
}
