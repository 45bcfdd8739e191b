#pragma once

#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// What a purchase or settlement audit owes the supplier's books: one ClientAcnt row and the
// supplier's running totals in clientinfo. Runs inside the caller's transaction (it joins it),
// so a failed booking fails the whole audit.
namespace SupplierBooks {

// The audit kinds, as ClientAcnt.F_Flag spells them.
enum class Kind { Acceptance = 1, Return = -1, PriceCorrection = 7, Settlement = 9 };

struct Entry {
    Kind kind = Kind::Acceptance;
    qint64 supplierId = 0;
    QString number;      // the document
    qint64 moneyFen = 0; // the document's total
    QString buyer;
    QString date;        // yyyy-MM-dd, the audit's date
};

// Appends the ledger row and adds to the supplier's totals (the row is created at his first
// audit). Totals change by relative updates, so two workstations booking the same supplier at
// once both count.
DbResult book(const QSqlDatabase &db, const Entry &entry);

} // namespace SupplierBooks
