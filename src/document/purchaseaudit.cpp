#include "document/purchaseaudit.h"

#include "app/core/session.h"
#include "document/documentlines.h"
#include "stock/core/stockposting.h"

namespace PurchaseAudit {

DbResult book(SupplierBooks::Kind kind, const QSqlDatabase &db, const DocumentHead &head)
{
    SupplierBooks::Entry e;
    e.kind = kind;
    e.supplierId = head.partnerId.toLongLong();
    e.number = head.number;
    e.moneyFen = head.totalFen;
    e.buyer = head.staff;
    e.date = Stock::StockService::today();
    return SupplierBooks::book(db, e);
}

DbResult postUnlessStockInAudit(const QSqlDatabase &db, const DocumentHead &head)
{
    if (Session::current().checkInOutMode.trimmed() != QLatin1String("0"))
        return DbResult::success();
    const Stock::PostingResult p = Stock::StockService(db).postPurchaseDocument(head.number, Session::current().user);
    if (!p.ok())
        return DbResult::failure(QStringLiteral("posting: ") + p.reason);
    return DbResult::success();
}

int firstBadExpiry(const DocumentLines &lines, int nameCol, int expiryCol)
{
    for (int row = 1; row <= lines.lineRows(); ++row) {
        if (lines.text(row, nameCol).trimmed().isEmpty())
            continue;
        if (!QDate::fromString(lines.text(row, expiryCol).trimmed(), QStringLiteral("yyyy-MM-dd")).isValid())
            return row;
    }
    return 0;
}

} // namespace PurchaseAudit
