#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Approved purchase plans an acceptance may import: approved and not yet used by an audited
// acceptance.
namespace PurchasePlans {

struct Head {
    QString number;
    QString approvalDate;
    qint64 supplierId = 0;
    QString supplierName;
    QString buyer;
    double total = 0;
    QString maker;
    QString approver;
};

struct Line {
    int index = 0;
    qint64 goodsId = 0;
    QString name, spec, unit, origin, approvalNo, remark;
    double qty = 0;
    double price = 0;
    double amount = 0;
};

DbResult importable(QList<Head> *out, const QSqlDatabase &db = QSqlDatabase::database());
DbResult lines(const QString &number, QList<Line> *out, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace PurchasePlans
