/*
 * Describes the storage-location transfer as a DocumentKind. A chosen stock row fills a grid line
 * through fillLine. saveCheck refuses the save on a bad expiry or an unusable pair of locations.
 * The audit hook turns the stored lines into TransferSheet lines and moves the stock between the
 * out and in locations kept in the head's extra columns. goodsLookup answers every typed code with
 * an empty LineLookup.
 */
#include "document/transfer.h"

#include "document/documentlines.h"
#include "stock/core/transfersheet.h"
#include "platform/core/numbertext.h"

#include <QDate>

namespace Transfer {

namespace {

// A chosen stock row (the lookup's one row or the pick list's) replaces the whole line.
void fillLine(DocumentLines &lines, int row, const QVariantMap &r, const QSqlDatabase &)
{
    auto v = [&](const char *alias) { return r.value(QString::fromUtf8(alias)); };
    lines.setText(row, GoodsId, v("编号").toString().trimmed());
    lines.setText(row, Name, v("名称").toString());
    lines.setText(row, Spec, v("规格").toString());
    lines.setText(row, Origin, v("产地").toString());
    lines.setText(row, Unit, v("单位").toString());
    lines.setText(row, StockId, QString::number(v("库存编号").toLongLong()));
    lines.setText(row, BatchNo, v("批号").toString());
    lines.setText(row, Expiry, v("效期").toString());
    // The quantity starts at 1, so the amount equals the price, and both get two decimals. For
    // example, a purchase price of 3.5 writes 3.50 in both cells.
    lines.setText(row, Qty, QStringLiteral("1"));
    const QString price = NumberText::formatted(v("进价").toDouble(), QStringLiteral("0.00"));
    lines.setText(row, Price, price);
    lines.setText(row, Amount, price);
    // The shelf is cleared. A null supplier id leaves the cell empty rather than showing 0.
    lines.setText(row, Shelf, QString());
    lines.setText(row, SupplierId, v("供应商id").isNull() ? QString() : QString::number(v("供应商id").toLongLong()));
}

// Rows with goods must carry an expiry date; the two locations must make a transfer.
QString saveCheck(const DocumentHead &head, const DocumentLines &lines)
{
    // Rows without a name are skipped. The first named row whose expiry is not a valid yyyy-MM-dd
    // date stops the check with its row number; for example, row 3 with an empty expiry gives
    // 3行日期格式错误.
    for (int row = 1; row <= lines.lineRows(); ++row) {
        if (lines.text(row, Name).trimmed().isEmpty())
            continue;
        if (!QDate::fromString(lines.text(row, Expiry).trimmed(), QStringLiteral("yyyy-MM-dd")).isValid())
            return QString::number(row) + QStringLiteral("行日期格式错误");
    }
    // The location check decides only after every row passes, and its text is the result.
    return TransferSheet::locationProblem(head.extra.value(OutColumn).toString(), head.extra.value(InColumn).toString());
}

// The audit moves what is stored, from and to the stored locations.
DbResult audited(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &stored)
{
    // Cells are read as stored, without trimming; number text that does not parse gives 0.
    QList<TransferSheet::Line> lines;
    for (const DocumentLine &d : stored) {
        TransferSheet::Line l;
        l.index = d.index;
        l.goodsId = d.cells.value(GoodsId).toLongLong();
        l.stockId = d.cells.value(StockId).toLongLong();
        l.qty = d.cells.value(Qty).toDouble();
        l.price = d.cells.value(Price).toDouble();
        l.money = d.cells.value(Amount).toDouble();
        l.shelf = d.cells.value(Shelf);
        lines.append(l);
    }
    // The move uses the head's stored number, date and both stored locations.
    return TransferSheet::moveStock(db, head.number, head.date, head.extra.value(OutColumn).toString(),
                                    head.extra.value(InColumn).toString(), lines);
}

DocumentKind make()
{
    DocumentKind k;
    k.name = QStringLiteral("货位调拨");
    k.heading = QStringLiteral("调拨管理");
    k.rightsCode = QStringLiteral("C03");
    k.headTable = QStringLiteral("storemovs");
    k.lineTable = QStringLiteral("storemovm");
    k.numberKey = QStringLiteral("STOREMOV");
    k.kindColumn = QStringLiteral("f_flag");
    k.kindValue = 1;
    k.partnerColumn.clear();
    k.totalColumn = QStringLiteral("F_money");
    k.extraHeadColumns = {OutColumn, InColumn};
    k.reportKey = QStringLiteral("storemov");
    k.goodsPickMode = QStringLiteral("dbgl");
    k.saveQuestion = QStringLiteral("确认要保存调拨单吗?");
    k.auditQuestion = QStringLiteral("确认要审核调拨单吗?");
    // The audit reports as the save does.
    k.auditedText = k.savedText;
    k.auditFailedText = k.saveFailedText;
    k.printAfterAuditQuestion = QStringLiteral("要打印吗?");
    k.initialRows = 17;
    k.goodsPanes = {QStringLiteral("RzStatusPane2")}; // 当前批次库存量

    const bool ro = true;
    // The fourteen entries match the Column enum from Index at 0 to SupplierId at 13. 调拨数量 takes
    // KeyRule::Decimal keys rather than SignedDecimal.
    k.columns = {
        lineColumn("", 30, CellType::Integer, KeyRule::Any, ro, ""),
        lineColumn("编号", 40, CellType::Integer, KeyRule::Any, false, "F_spid"),
        lineColumn("商品名称", 120, CellType::Text, KeyRule::Any, ro, "", "F_goodsname"),
        lineColumn("规格", 100, CellType::Text, KeyRule::Any, ro, "", "F_goodstyle"),
        lineColumn("产地", 60, CellType::Text, KeyRule::Any, ro, "", "F_goodsarea"),
        lineColumn("单位", 30, CellType::Text, KeyRule::Any, ro, "", "F_goodsunit"),
        lineColumn("库存id", 50, CellType::Integer, KeyRule::Any, ro, "f_kcid"),
        lineColumn("生产批号", 70, CellType::Text, KeyRule::Any, ro, "f_goodsproofno"),
        lineColumn("有效期至", 60, CellType::Text, KeyRule::Any, ro, "f_enddate"),
        lineColumn("调拨数量", 50, CellType::Number, KeyRule::Decimal, false, "F_qty"),
        lineColumn("单价", 70, CellType::Money, KeyRule::Any, ro, "F_price"),
        lineColumn("金额", 75, CellType::Money, KeyRule::Any, ro, "F_money"),
        lineColumn("货架号", 60, CellType::Text, KeyRule::Any, ro, "F_hjh"),
        lineColumn("供应商id", 60, CellType::Integer, KeyRule::Any, ro, "F_ksid"),
    };
    k.columns[GoodsId].entry = k.columns[Qty].entry = true;
    k.wrapColumn = Qty; // the columns right of the quantity take no keys
    k.qtyColumn = Qty;
    k.priceColumn = Price;
    k.amountColumn = Amount;
    k.afterLookupColumn = Qty;
    k.requiredColumns = {GoodsId, Name};
    k.skipZeroQty = true;

    k.hooks.saveCheck = saveCheck;
    k.hooks.audited = audited;
    // Every typed code gets a default-built LineLookup, whatever the text.
    k.hooks.goodsLookup = [](const QString &, const QSqlDatabase &) { return LineLookup{}; };
    k.hooks.fillLine = fillLine;
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

} // namespace Transfer
