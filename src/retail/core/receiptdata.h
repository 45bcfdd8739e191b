#pragma once

#include "platform/core/dbresult.h"
#include "platform/core/reportdata.h"

#include <QString>

// What the receipt of a saved ticket prints: one row per ticket line with the head, the
// member's balance after the sale, the salesperson's number and the company name (本公司 while
// none is stored); and whether a line's goods come from a flagged supplier (the receipt then
// carries the print mark).
struct RetailReceipt {
    ReportData rows;
    bool hasFlaggedLine = false;
};

DbResult ReadRetailReceipt(const QString &proofNo, RetailReceipt *out);
