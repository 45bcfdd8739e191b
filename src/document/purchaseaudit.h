#pragma once

#include "document/documentkind.h"
#include "stock/core/supplierbooks.h"

#include <QDate>

// What the purchase documents' audits share: the supplier's books and, while the stock-in
// audit is off, the stock posting. Both run in the audit's transaction.
namespace PurchaseAudit {

// Books the audited document `head` (supplier, number, total, buyer) under `kind`, dated today.
DbResult book(SupplierBooks::Kind kind, const QSqlDatabase &db, const DocumentHead &head);

// Posts the audited acceptance or return now when the stock-in audit is off ("checkinout" '0');
// otherwise leaves it for the stock-in audit.
DbResult postUnlessStockInAudit(const QSqlDatabase &db, const DocumentHead &head);

// The first row with a goods name whose `expiryCol` is not a date (yyyy-MM-dd); 0 when none.
int firstBadExpiry(const DocumentLines &lines, int nameCol, int expiryCol);
// The save check of that: row + "行日期格式错误", or empty.
QString badExpiryText(const DocumentLines &lines, int nameCol, int expiryCol);
// The same as a cell problem that puts the caret on `caretCol` of that row; none when all are good.
CellProblem badExpiryCell(const DocumentLines &lines, int nameCol, int expiryCol, int caretCol);

// A purchase document kind (tables proofs/proofm, kind in F_proofflag) with its number key,
// report key (printed after the audit) and pick modes `modes`, `modes`+"ry", `modes`+"ks".
DocumentKind purchaseKind(int kindValue, const QString &numberKey, const QString &reportKey, const QString &modes);

// Columns 0 to 5 every purchase line starts with: line number, goods id, name, spec, origin, unit.
QList<LineColumn> goodsColumns();
// Writes a picked row's 编号, 名称, 规格, 产地 and 单位 into columns 1 to 5 of `row`.
void fillGoods(DocumentLines &lines, int row, const QVariantMap &picked);

} // namespace PurchaseAudit
