/*
 * Defines the purchase price correction as a purchase document of kind 7 in proofs. Its grid is
 * the shared goods columns followed by the acceptance line's stock id, batch, expiry, accepted
 * quantity and price, then the correction's quantity, price difference, amount and remark. Rows
 * come from a picked acceptance line through the source lookup and fillLine. Before saving, named
 * rows must have a good expiry; after saving, the saved hook checks each row's goods, stock id and
 * source number. Its audit marks the head posted and books the head's total with the supplier.
 */
#include "document/pricecorrection.h"

#include "document/documentlines.h"
#include "document/purchaseaudit.h"
#include "document/purchasesources.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PriceCorrection {

namespace {

// A picked acceptance line: its goods, stock id, batch, expiry, quantity, price and number;
// the whole quantity with no difference yet.
void fillLine(DocumentLines &lines, int row, const QVariantMap &src, const QSqlDatabase &)
{
    // Text columns go through v as trimmed text; the accepted quantity and price are read as
    // numbers and re-rendered by numberText.
    auto v = [&](const char *alias) { return src.value(QString::fromUtf8(alias)).toString().trimmed(); };
    PurchaseAudit::fillGoods(lines, row, src);
    lines.setText(row, StockId, v("库存id"));
    lines.setText(row, Batch, v("批号"));
    lines.setText(row, Expiry, v("有效期"));
    lines.setText(row, AcceptedQty, DocumentLines::numberText(src.value(QStringLiteral("数量")).toDouble()));
    lines.setText(row, AcceptedPrice, DocumentLines::numberText(src.value(QStringLiteral("进价")).toDouble()));
    // A filled row starts by correcting one unit with no difference, so the difference has to be
    // typed; the quantity must stay non-zero because Qty is the kind's nonZeroColumn.
    lines.setText(row, Qty, QStringLiteral("1"));
    lines.setText(row, Difference, QStringLiteral("0"));
    lines.setText(row, Source, v("单号"));
}

// The update touches only a kind-7 head with this number. If it fails, nothing is booked and that
// failure is returned.
DbResult audited(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &)
{
    // Posted the moment it is audited: it has no stock effect to wait for.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE proofs SET F_transflag = 1 WHERE F_proofno = ? AND f_proofflag = 7"));
    q.addBindValue(head.number.trimmed());
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return PurchaseAudit::book(SupplierBooks::Kind::PriceCorrection, db, head);
}

DocumentKind make()
{
    // Kind value 7 is the flag PurchaseQueries uses for corrections. The pick modes become jhbj,
    // jhbjry and jhbjks.
    DocumentKind k = PurchaseAudit::purchaseKind(7, QStringLiteral("BuyBJProof"), QStringLiteral("buybj"), QStringLiteral("jhbj"));
    k.supplierPickColumns = Partners::Columns::Short;
    k.name = QStringLiteral("进货订价估正");
    k.heading = QStringLiteral("进货订价估正");
    k.rightsCode = QStringLiteral("B05");
    k.saveQuestion = QStringLiteral("确认要保存订价单吗?");
    k.auditQuestion = QStringLiteral("确认要审核变价单吗?");
    k.alreadyAuditedText = QStringLiteral("单据已审核");
    k.reopenWhenAudited = true;
    k.pressSetsCurrentRow = true;
    k.expiryLeaveColumn = Expiry;
    k.initialRows = 16;

    const bool ro = true;
    // goodsColumns supplies columns 0 to 5, so the nine columns appended here take indexes 6 to 14
    // in the order of the Column enum. Reordering either side makes the enum name the wrong cells.
    k.columns = PurchaseAudit::goodsColumns();
    k.columns += {
        lineColumn("库存id", 60, CellType::Integer, KeyRule::Any, ro, "F_kcid"),
        lineColumn("生产批号", 80, CellType::Text, KeyRule::Any, ro, "f_goodsproofno"),
        lineColumn("有效期至", 80, CellType::Text, KeyRule::Any, ro, "f_enddate"),
        lineColumn("进货数量", 60, CellType::Number, KeyRule::Any, ro, "F_bjqty"),
        lineColumn("进价", 60, CellType::Money, KeyRule::Any, ro, "F_price"),
        lineColumn("调价数量", 60, CellType::Number, KeyRule::Decimal, false, "F_qty"),
        lineColumn("调整差价", 60, CellType::Money, KeyRule::SignedDecimal, false, "F_taxprice"),
        // Always 调价数量 × 调整差价: a figure typed here would be stored and booked beside
        // lines that say otherwise.
        lineColumn("调整金额", 70, CellType::Money, KeyRule::Any, ro, "F_taxmoney"),
        lineColumn("备注", 90, CellType::Text, KeyRule::Any, ro, "F_remark"),
    };
    // Only the quantity and the difference take typed entry; every other appended column is
    // read-only.
    for (int c : {int(Qty), int(Difference)})
        k.columns[c].entry = true;
    k.wrapColumn = Source;
    k.qtyColumn = Qty;
    k.priceColumn = Difference;
    k.amountColumn = Amount;
    k.afterLookupColumn = Qty;
    k.requiredColumns = {GoodsId, Name};
    // A named row is kept only with a goods id and a name, and its quantity and difference must
    // then be numbers rather than empty.
    k.numberRequired = {Qty, Difference};
    k.nonZeroColumn = Qty;

    k.hooks.sourceLookup = PurchaseSources::acceptanceLines;
    k.hooks.fillLine = fillLine;
    // A row without a good expiry is named, and the caret waits in its 调价数量.
    k.hooks.cellCheck = [](const DocumentLines &lines) {
        // The check looks for a bad date in Expiry, but the caret is put on Qty of that row,
        // because Expiry is read-only.
        return PurchaseAudit::badExpiryCell(lines, Name, Expiry, Qty);
    };
    k.hooks.saved = [](const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines) {
        // The columns passed tell the source check where each row's goods id, stock id and source
        // document number sit.
        return PurchaseSources::checkCorrectionSources(db, head, lines, GoodsId, StockId, Source);
    };
    k.hooks.audited = audited;
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

} // namespace PriceCorrection
