#pragma once

#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// What the audit of a supplier settlement does once its head is stamped: books the stored
// total in the supplier's books (kind 9) and applies every stored line to the purchase line it
// settles (F_sourceproofno + F_sourceindex), by the rules of the settlement's own kind
// (payproofs.f_jsfs), whichever window runs the audit. Runs inside the caller's transaction.
namespace SettlementAudit {

enum Way { ByAmount = 1, Consignment = 2 };

// Each line must hit exactly one purchase line of the settlement's supplier, and leave that
// line's written-off amount within its amount (same sign, to the fen); otherwise nothing is
// applied and the failure says which line. Money is added in whole fen; a return's write-off
// (typed negative) is kept positive like the return's amount. A consignment line also adds the
// magnitude of its settled quantity (F_qty) to f_oweqty.
DbResult apply(const QSqlDatabase &db, const QString &number, const QString &date);

} // namespace SettlementAudit
