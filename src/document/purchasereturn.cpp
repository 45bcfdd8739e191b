/*
 * Defines the purchase return document kind and how a picked stock batch becomes a grid line. make
 * starts from the shared purchase kind and appends the batch columns, which must line up with the
 * Column enum from Location onward. It then wires the hooks: stockRows offers the head supplier's
 * batches and fillLine copies one in. The save check rejects bad expiries, the saved hook confirms
 * each line's stock row belongs to the supplier and goods, and the audit hook books the return
 * before any stock posting.
 */
#include "document/purchasereturn.h"

#include "document/documentlines.h"
#include "document/purchaseaudit.h"
#include "document/purchasesources.h"
#include "platform/core/numbertext.h"

namespace PurchaseReturn {

namespace {

// A picked batch: its goods, area, batch, expiry, entry date and id; quantity 1 at its price.
void fillLine(DocumentLines &lines, int row, const QVariantMap &src, const QSqlDatabase &)
{
    // Each alias read here must match one in the stockRows select; an alias missing from the map
    // yields an empty cell.
    auto v = [&](const char *alias) { return src.value(QString::fromUtf8(alias)).toString().trimmed(); };
    PurchaseAudit::fillGoods(lines, row, src);
    lines.setText(row, Location, v("货位"));
    lines.setText(row, Batch, v("批号"));
    lines.setText(row, Expiry, v("有效期"));
    // The quantity starts at 1, so the amount equals the price: a price of 12.5 writes "12.50"
    // into both cells.
    lines.setText(row, Qty, QStringLiteral("1"));
    const QString price = NumberText::formatted(src.value(QStringLiteral("进价")).toDouble(), QStringLiteral("0.00"));
    lines.setText(row, Price, price);
    lines.setText(row, Amount, price);
    lines.setText(row, EntryDate, v("入库日期"));
    // The stock id goes into both the visible column and the hidden StockRow column; the saved
    // hook checks the hidden one.
    lines.setText(row, StockId, v("库存id"));
    lines.setText(row, StockRow, v("库存id"));
    // Clears any remark left in a reused row.
    lines.setText(row, Remark, QString());
}

DocumentKind make()
{
    DocumentKind k = PurchaseAudit::purchaseKind(-1, QStringLiteral("BuyBack"), QStringLiteral("buyback"), QStringLiteral("jhth"));
    k.supplierPickColumns = Partners::Columns::Short;
    k.name = QStringLiteral("进货退货");
    k.heading = QStringLiteral("进货退货单据");
    k.rightsCode = QStringLiteral("B04");
    k.saveQuestion = QStringLiteral("确认要保存退货单吗?");
    k.auditQuestion = QStringLiteral("确认要审核退货单吗?");
    k.alreadyAuditedText = QStringLiteral("此单据已审核");
    k.reopenWhenAudited = true;
    k.partnerAndLineRequired = true;
    k.expiryLeaveColumn = Expiry;
    k.initialRows = 17;
    k.goodsPanes = {QStringLiteral("RzStatusPane2")}; // 当前库存量

    const bool ro = true;
    k.columns = PurchaseAudit::goodsColumns();
    k.columns += {
        lineColumn("库区", 70, CellType::Text, KeyRule::Any, ro, "f_storeloc"),
        lineColumn("生产批号", 80, CellType::Text, KeyRule::Any, ro, "f_goodsproofno"),
        lineColumn("有效期至", 80, CellType::Text, KeyRule::Any, ro, "f_enddate"),
        lineColumn("数量", 55, CellType::Number, KeyRule::Decimal, false, "F_qty"),
        lineColumn("单价", 60, CellType::Money, KeyRule::Decimal, false, "F_taxprice"),
        lineColumn("金额", 70, CellType::Money, KeyRule::Any, ro, "F_taxmoney"),
        lineColumn("入库日期", 80, CellType::Text, KeyRule::Any, ro, "f_clast"),
        lineColumn("库存id", 60, CellType::Text, KeyRule::Any, ro, "f_dlast"),
        lineColumn("备注", 100, CellType::Text, KeyRule::Any, false, "F_remark"),
        lineColumn("", 0, CellType::Integer, KeyRule::Any, ro, "F_kcid"),
    };
    // Only this hidden last column, bound to F_kcid, carries the stock id the saved hook reads.
    k.columns[StockRow].hidden = true;
    for (int c : {int(Qty), int(Price)})
        k.columns[c].entry = true;
    k.wrapColumn = Remark;
    k.qtyColumn = Qty;
    k.priceColumn = Price;
    k.amountColumn = Amount;
    k.alsoWrapColumn = Qty;
    k.afterPriceColumn = Amount;
    k.afterLookupColumn = Qty;
    k.requiredColumns = {GoodsId, Name};
    k.numberRequired = {Qty};
    k.nonZeroColumn = Qty;

    k.hooks.sourceLookup = PurchaseSources::stockRows;
    k.hooks.fillLine = fillLine;
    k.hooks.saveCheck = [](const DocumentHead &, const DocumentLines &lines) {
        return PurchaseAudit::badExpiryText(lines, Name, Expiry);
    };
    k.hooks.saved = [](const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines) {
        return PurchaseSources::checkReturnSources(db, head, lines, GoodsId, StockRow);
    };
    k.hooks.audited = [](const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &) {
        // The return is booked first; if booking fails, that result is returned and no stock
        // posting is attempted.
        const DbResult r = PurchaseAudit::book(SupplierBooks::Kind::Return, db, head);
        return r ? PurchaseAudit::postUnlessStockInAudit(db, head) : r;
    };
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

} // namespace PurchaseReturn
