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

} // namespace PurchaseAudit
