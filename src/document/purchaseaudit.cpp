/*
 * Holds what the purchase document kinds share. It provides a kind skeleton over proofs/proofm,
 * the leading goods columns and their filling from a picked row, and the expiry check used before
 * saving. It also provides two audit steps: booking the document with the supplier, and posting
 * stock when the stock-in audit is off.
 */
#include "document/purchaseaudit.h"

#include "app/core/session.h"
#include "document/documentlines.h"
#include "stock/core/stockposting.h"

namespace PurchaseAudit {

DbResult book(SupplierBooks::Kind kind, const QSqlDatabase &db, const DocumentHead &head)
{
    SupplierBooks::Entry e;
    e.kind = kind;
    // The supplier id is the head's partner id text converted to a number, so non-numeric text
    // gives 0. The amount is the head's total in fen, and the entry is dated by the stock
    // service's today, not by the document's date.
    e.supplierId = head.partnerId.toLongLong();
    e.number = head.number;
    e.moneyFen = head.totalFen;
    e.buyer = head.staff;
    e.date = Stock::StockService::today();
    return SupplierBooks::book(db, e);
}

DbResult postUnlessStockInAudit(const QSqlDatabase &db, const DocumentHead &head)
{
    // Any setting other than "0", after trimming, returns success with nothing posted.
    if (Session::current().checkInOutMode.trimmed() != QLatin1String("0"))
        return DbResult::success();
    const Stock::PostingResult p = Stock::StockService(db).postPurchaseDocument(head.number, Session::current().user);
    // The posting's reason is returned with the prefix "posting: ".
    if (!p.ok())
        return DbResult::failure(QStringLiteral("posting: ") + p.reason);
    return DbResult::success();
}

int firstBadExpiry(const DocumentLines &lines, int nameCol, int expiryCol)
{
    // Rows run from 1 through lineRows inclusive. Rows with an empty name are skipped, so blank
    // trailing rows never fail. An expiry typed without a leading zero in the month does fail,
    // because the format is exactly yyyy-MM-dd.
    for (int row = 1; row <= lines.lineRows(); ++row) {
        if (lines.text(row, nameCol).trimmed().isEmpty())
            continue;
        if (!QDate::fromString(lines.text(row, expiryCol).trimmed(), QStringLiteral("yyyy-MM-dd")).isValid())
            return row;
    }
    return 0;
}

CellProblem badExpiryCell(const DocumentLines &lines, int nameCol, int expiryCol, int caretCol)
{
    const int row = firstBadExpiry(lines, nameCol, expiryCol);
    return row ? CellProblem{QString::number(row) + QStringLiteral("行日期格式错误"), row, caretCol} : CellProblem{};
}

QString badExpiryText(const DocumentLines &lines, int nameCol, int expiryCol)
{
    // The expiry column is passed as the caret column only to reuse badExpiryCell; only its text
    // is returned.
    return badExpiryCell(lines, nameCol, expiryCol, expiryCol).text;
}

DocumentKind purchaseKind(int kindValue, const QString &numberKey, const QString &reportKey, const QString &modes)
{
    DocumentKind k;
    k.headTable = QStringLiteral("proofs");
    k.lineTable = QStringLiteral("proofm");
    k.numberKey = numberKey;
    k.kindColumn = QStringLiteral("F_proofflag");
    k.kindValue = kindValue;
    k.printAfterAuditQuestion = QStringLiteral("确认打印吗?");
    k.reportKey = reportKey;
    // The buyer and supplier pick modes are `modes` with "ry" and "ks" appended; goods picking
    // uses `modes` itself.
    k.buyerPickMode = modes + QStringLiteral("ry");
    k.supplierPickMode = modes + QStringLiteral("ks");
    k.goodsPickMode = modes;
    return k;
}

QList<LineColumn> goodsColumns()
{
    const bool ro = true;
    return {
        lineColumn("", 36, CellType::Integer, KeyRule::Any, ro),
        lineColumn("编号", 60, CellType::Integer, KeyRule::Any, false, "F_spid"),
        lineColumn("商品名称", 140, CellType::Text, KeyRule::Any, ro, "", "F_goodsname"),
        lineColumn("规格", 80, CellType::Text, KeyRule::Any, ro, "", "F_goodstyle"),
        lineColumn("产地", 100, CellType::Text, KeyRule::Any, ro, "", "F_goodsarea"),
        lineColumn("单位", 40, CellType::Text, KeyRule::Any, ro, "", "F_goodsunit"),
    };
}

void fillGoods(DocumentLines &lines, int row, const QVariantMap &picked)
{
    // Writes columns 1 to 5 in the same order as goodsColumns: id, name, spec, origin, unit.
    int col = 1;
    for (const char *alias : {"编号", "名称", "规格", "产地", "单位"})
        lines.setText(row, col++, picked.value(QString::fromUtf8(alias)).toString().trimmed());
}

} // namespace PurchaseAudit
