#pragma once

#include "platform/core/dbresult.h"
#include "stock/core/stockposting.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The stock-in audit: audited acceptances and purchase returns that wait to be posted (the
// audits left stock alone because the stock-in audit is switched on).
namespace StockInAudit {

struct Pending {
    QString number;
    QString date;
    qint64 supplierId = 0;
    QString supplierName;
    QString buyer;
    QString maker;
    double total = 0;
    QString remark;
    QString auditor;
};

struct Line {
    int index = 0;
    QString shelf; // nothing stores a proposed shelf: always empty
    qint64 goodsId = 0;
    QString name, spec, origin, unit;
    QString location, batch, expiry;
    double qty = 0, price = 0, amount = 0;
    QString quality;
    QString stockId; // empty on an acceptance line
    QString remark;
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
