#include "document/purchaseplan.h"

#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "stock/core/lastacceptance.h"
#include "platform/core/numbertext.h"

namespace PurchasePlan {

namespace {

// A chosen goods fills columns 1 to 8 (quantity 1, price and amount its purchase price) and
// the supplier of its newest audited acceptance.
void fillLine(DocumentLines &lines, int row, const QVariantMap &goods, const QSqlDatabase &db)
{
    const QString id = goods.value(QStringLiteral("编号")).toString().trimmed();
    DocumentLookups::fillGoods(lines, row, goods, {GoodsId, Name, Spec, Origin, Unit});
    lines.setText(row, Qty, QStringLiteral("1"));
    const QString price = NumberText::formatted(goods.value(QStringLiteral("参考价")).toDouble(), QStringLiteral("0.00"));
    lines.setText(row, Price, price);
    lines.setText(row, Amount, price);
    std::optional<LastAcceptance::Line> last;
    QString error;
    if (!LastAcceptance::find(db, id.toLongLong(), &last, &error))
        qWarning("%s", qPrintable(error));
    // The column names the source of this goods, never of the goods the line held before.
    lines.setText(row, LastSupplier, last ? last->supplierName : QString());
}

DocumentKind make()
{
    DocumentKind k;
    k.name = QStringLiteral("采购计划");
    k.heading = QStringLiteral("采购计划表");
    k.rightsCode = QStringLiteral("B01");
    k.headTable = QStringLiteral("buyjhsps");
    k.lineTable = QStringLiteral("buyjhspm");
    k.numberKey = QStringLiteral("buyspproof");
    k.headFirst = true;
    k.auditDateColumn = QStringLiteral("f_spdate");
    k.auditManColumn = QStringLiteral("F_SPMan");
    k.reportKey = QStringLiteral("buyjhsp");
    k.buyerPickMode = QStringLiteral("JHRY");
    k.supplierPickMode = QStringLiteral("JHks");
    k.goodsPickMode = QStringLiteral("JHsp");
    k.saveQuestion = QStringLiteral("确认要保存计划单吗?");
    k.auditQuestion = QStringLiteral("确认要审核计划单吗?");
    k.goodsPanes = {QStringLiteral("RzStatusPane2")}; // 商品现库存

    const bool ro = true;
    k.columns = {
        lineColumn("", 36, CellType::Integer, KeyRule::Any, ro),
        lineColumn("商品编号", 70, CellType::Integer, KeyRule::Any, false, "F_spid"),
        lineColumn("商品名称", 150, CellType::Text, KeyRule::Any, ro, "", "F_goodsname"),
        lineColumn("规格", 90, CellType::Text, KeyRule::Any, ro, "", "F_goodstyle"),
        lineColumn("产地", 110, CellType::Text, KeyRule::Any, ro, "", "F_goodsarea"),
        lineColumn("单位", 40, CellType::Text, KeyRule::Any, ro, "", "F_goodsunit"),
        lineColumn("数量", 60, CellType::Number, KeyRule::Decimal, false, "F_qty"),
        lineColumn("单价", 70, CellType::Money, KeyRule::Decimal, false, "F_taxprice"),
        lineColumn("金额", 80, CellType::Money, KeyRule::Any, ro, "F_taxmoney"),
        lineColumn("备注", 120, CellType::Text, KeyRule::Any, false, "F_remark"),
        lineColumn("上次进货来源", 150, CellType::Text, KeyRule::Any, false, "F_goodsno"),
    };
    k.columns[GoodsId].entry = k.columns[Qty].entry = k.columns[Price].entry = true;
    k.wrapColumn = Remark;
    k.qtyColumn = Qty;
    k.priceColumn = Price;
    k.amountColumn = Amount;
    k.afterPriceColumn = Remark;
    k.afterLookupColumn = Qty;
    // A named goods line without a quantity or a price is a mistake to report, not a line to
    // drop while its name stays on screen.
    k.requiredColumns = {GoodsId, Name};
    k.numberRequired = {Qty, Price};

    // The goods an acceptance may take, listed without its retail price and approval number.
    k.hooks.goodsLookup = [](const QString &text, const QSqlDatabase &db) {
        static const QString columns = QStringLiteral(
            "F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地, f_goodsunit AS 单位, "
            "F_qty AS 数量, f_buyprice AS 参考价");
        return DocumentLookups::purchasableGoods(text, columns, db);
    };
    k.hooks.fillLine = fillLine;
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

} // namespace PurchasePlan
