#include "document/purchasereturn.h"

#include "document/documentlines.h"
#include "document/purchaseaudit.h"
#include "document/purchasesources.h"

namespace PurchaseReturn {

namespace {

// A picked batch: its goods, area, batch, expiry, entry date and id; quantity 1 at its price.
void fillLine(DocumentLines &lines, int row, const QVariantMap &src, const QSqlDatabase &)
{
    auto v = [&](const char *alias) { return src.value(QString::fromUtf8(alias)).toString().trimmed(); };
    lines.setText(row, GoodsId, v("编号"));
    lines.setText(row, Name, v("名称"));
    lines.setText(row, Spec, v("规格"));
    lines.setText(row, Origin, v("产地"));
    lines.setText(row, Unit, v("单位"));
    lines.setText(row, Location, v("货位"));
    lines.setText(row, Batch, v("批号"));
    lines.setText(row, Expiry, v("有效期"));
    lines.setText(row, Qty, QStringLiteral("1"));
    const QString price = QString::number(src.value(QStringLiteral("进价")).toDouble(), 'f', 2);
    lines.setText(row, Price, price);
    lines.setText(row, Amount, price);
    lines.setText(row, EntryDate, v("入库日期"));
    lines.setText(row, StockId, v("库存id"));
    lines.setText(row, StockRow, v("库存id"));
    lines.setText(row, Remark, QString());
}

DocumentKind make()
{
    DocumentKind k;
    k.name = QStringLiteral("进货退货");
    k.heading = QStringLiteral("进货退货单据");
    k.rightsCode = QStringLiteral("B04");
    k.headTable = QStringLiteral("proofs");
    k.lineTable = QStringLiteral("proofm");
    k.numberKey = QStringLiteral("BuyBack");
    k.kindColumn = QStringLiteral("F_proofflag");
    k.kindValue = -1;
    k.printAfterAudit = true;
    k.reportKey = QStringLiteral("buyback");
    k.buyerPickMode = QStringLiteral("jhthry");
    k.supplierPickMode = QStringLiteral("jhthks");
    k.goodsPickMode = QStringLiteral("jhth");
    k.saveQuestion = QStringLiteral("确认要保存退货单吗?");
    k.auditQuestion = QStringLiteral("确认要审核退货单吗?");
    k.alreadyAuditedText = QStringLiteral("此单据已审核");
    k.initialRows = 17;

    const bool ro = true;
    k.columns = {
        lineColumn("", 36, CellType::Integer, KeyRule::Any, ro),
        lineColumn("编号", 60, CellType::Integer, KeyRule::Any, false, "F_spid"),
        lineColumn("商品名称", 140, CellType::Text, KeyRule::Any, ro, "", "F_goodsname"),
        lineColumn("规格", 80, CellType::Text, KeyRule::Any, ro, "", "F_goodstyle"),
        lineColumn("产地", 100, CellType::Text, KeyRule::Any, ro, "", "F_goodsarea"),
        lineColumn("单位", 40, CellType::Text, KeyRule::Any, ro, "", "F_goodsunit"),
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
    k.columns[StockRow].hidden = true;
    for (int c : {int(Qty), int(Price)})
        k.columns[c].entry = true;
    k.wrapColumn = Remark;
    k.qtyColumn = Qty;
    k.priceColumn = Price;
    k.amountColumn = Amount;
    k.nextLineColumn = Qty;
    k.afterPriceColumn = Amount;
    k.afterLookupColumn = Qty;
    k.requiredColumns = {GoodsId, Name, Qty};

    k.hooks.sourceLookup = PurchaseSources::stockRows;
    k.hooks.fillLine = fillLine;
    k.hooks.saveCheck = [](const DocumentHead &, const DocumentLines &lines) {
        const int row = PurchaseAudit::firstBadExpiry(lines, Name, Expiry);
        return row ? QString::number(row) + QStringLiteral("行日期格式错误") : QString();
    };
    k.hooks.saved = [](const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines) {
        return PurchaseSources::checkReturnSources(db, head, lines, GoodsId, StockRow);
    };
    k.hooks.audited = [](const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &) {
        const DbResult r = PurchaseAudit::book(SupplierBooks::Kind::Return, db, head);
        return r ? PurchaseAudit::postUnlessStockInAudit(db, head) : r;
    };
    return k;
}

} // namespace

const DocumentKind &kind()
{
    static const DocumentKind k = make();
    return k;
}

} // namespace PurchaseReturn
