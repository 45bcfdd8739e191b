#pragma once

#include "platform/core/dbresult.h"
#include "stock/core/purchaserows.h"
#include "stock/core/stockposting.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The stock-in audit: audited acceptances and purchase returns that wait to be posted (the
// audits left stock alone because the stock-in audit is switched on).
namespace StockInAudit {

struct Pending : PurchaseHeadRow {
    QString remark;
    QString auditor;
};

struct Line : PurchaseLineRow {
    QString shelf; // nothing stores a proposed shelf: always empty
    QString location, batch, expiry;
    QString quality;
    QString stockId; // empty on an acceptance line
};

DbResult pending(QList<Pending> *out, const QSqlDatabase &db = QSqlDatabase::database());
DbResult lines(const QString &number, QList<Line> *out, const QSqlDatabase &db = QSqlDatabase::database());
// Numbers of every purchase document containing `text` (any case).
DbResult matching(const QString &text, QStringList *out, const QSqlDatabase &db = QSqlDatabase::database());

// Posts the stored lines of `number` with the shelf numbers typed for its receipt lines (by
// F_index), in one transaction: all or nothing.
Stock::PostingResult post(const QString &number, const QHash<int, QString> &shelves, const QString &user,
                          const QSqlDatabase &db = QSqlDatabase::database());

} // namespace StockInAudit
