#pragma once

#include "platform/core/dbresult.h"
#include "stock/core/purchaserows.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Approved purchase plans an acceptance may import: approved and not yet used by an audited
// acceptance.
namespace PurchasePlans {

// `date` is the approval date.
struct Head : PurchaseHeadRow {
    QString approver;
};

struct Line : PurchaseLineRow {
    QString approvalNo;
};

DbResult importable(QList<Head> *out, const QSqlDatabase &db = QSqlDatabase::database());
DbResult lines(const QString &number, QList<Line> *out, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace PurchasePlans
