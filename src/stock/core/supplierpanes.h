#pragma once

#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// What the settlement windows show beside the supplier: what is owed to him and what his goods
// in stock are worth.
namespace SupplierPanes {

struct Figures {
    DbResult status;
    QString owed;  // 挂账金额: bought − paid − returned, plain decimal; "0" without a books row
    QString stock; // 库存金额: Σ quantity × price of his stock rows, plain decimal; "0" without any
};

// The figures of supplier `supplierText` (his id as typed; anything else is nobody: "0", "0").
Figures of(const QString &supplierText, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace SupplierPanes
