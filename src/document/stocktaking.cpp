/*
 * Describes the stocktaking sheet as a DocumentKind with a fourteen-column grid. Its cell check
 * runs on the grid's goods codes, and its saved hook passes every kept line to StockCount::post
 * with the sheet's number and date. The sheet has no audit and no staff or partner column. Its
 * extra head columns hold the remark and the storage location.
 */
#include "document/stocktaking.h"

#include "document/documentlines.h"
#include "platform/core/linerefusal.h"
#include "stock/core/stockcount.h"

namespace Stocktaking {

namespace {

// Shorthand for lineColumn with keys left open. The counted column gets signed decimal keys after
// the list is built.
LineColumn col(const char *title, int width, CellType type, bool readOnly, const char *field,
               const char *goodsField = "")
{
    return lineColumn(title, width, type, KeyRule::Any, readOnly, field, goodsField);
}

// Every kept line sets its stock row to the count, inside the save's transaction.
DbResult saved(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines)
{
    // Each stored line becomes a CountLine from trimmed cells. An unparsable stock id, goods id,
    // count or price reads as 0, and a single post call takes all the lines.
    QList<StockCount::CountLine> counts;
    counts.reserve(lines.size());
    for (const DocumentLine &l : lines) {
        StockCount::CountLine c;
        c.index = l.index;
        c.stockId = l.cells.value(StockId).trimmed().toLongLong();
        c.goodsId = l.cells.value(GoodsId).trimmed().toLongLong();
        c.counted = l.cells.value(Counted).trimmed().toDouble();
        c.price = l.cells.value(Price).trimmed().toDouble();
        counts.append(c);
    }
    return StockCount::post(head.number, head.date, counts, db);
}

// A line whose 编号 was retyped to a code that finds nothing holds no goods: refused before
// the question, naming the line and what was typed, as the save's refusals do (counted or
// not, the sheet cannot keep such a 编号).
CellProblem codeWithoutGoods(const DocumentLines &lines)
{
    // Only the text is checked. A non-empty code that is not a whole number, such as "12a", stops
    // at the first such row with its refusal text, and the caret goes to the 编号 cell. Empty codes
    // and whole numbers pass this check.
    for (int row = 1; row <= lines.lineRows(); ++row) {
        const QString typed = lines.text(row, GoodsId).trimmed();
        bool whole = false;
        typed.toLongLong(&whole);
        if (!typed.isEmpty() && !whole)
            return {lineRefusal(row, QStringLiteral("编号") + typed + QStringLiteral("没有符合条件的商品"),
                                QStringLiteral("goods id \"%1\"").arg(typed))
                        .userText,
                    row, GoodsId};
    }
    return {};
}

DocumentKind make()
{
    // Built from scratch rather than from a shared base. The cleared columns and edits leave the
    // head without staff, partner, buyer and supplier parts.
    DocumentKind k;
    k.name = QStringLiteral("商品盘点");
    k.heading = QStringLiteral("盘点单");
    k.rightsCode = QStringLiteral("C04");
    k.headTable = QStringLiteral("storechks");
    k.lineTable = QStringLiteral("storechkm");
    k.numberKey = QStringLiteral("StoreChk");
    k.hasAudit = false;
    k.staffColumn.clear();
    k.partnerColumn.clear();
    k.totalColumn = QStringLiteral("F_money");
    k.remarkColumn = QStringLiteral("F_ownerno");
    k.extraHeadColumns = {QStringLiteral("F_remark"), QStringLiteral("F_storeloc")};
    k.buyerEdit.clear();
    k.supplierEdit.clear();
    k.supplierNameEdit.clear();
    k.remarkEdit = QStringLiteral("RzEdit1");
    k.reportKey = QStringLiteral("StoreChk");
    k.printQuestion = QStringLiteral("要打印吗?");
    k.printModal = true;
    k.printWhenShown = true;
    k.saveQuestion = QStringLiteral("确认要保存盘点表吗?");
    k.savedText = QStringLiteral("保存成功.");
    // A count sheet is printed to count on: without the location's goods it has nothing on it.
    k.emptyExportText = QStringLiteral("盘点单中没有商品,请先调入货位商品.");

    const bool ro = true;
    // The fourteen entries follow the Column enum one for one, from Index at 0 to Supplier at 13.
    k.columns = {
        col("", 30, CellType::Integer, ro, ""),
        col("编号", 40, CellType::Integer, false, "F_spid"),
        col("商品名称", 120, CellType::Text, ro, "", "F_goodsname"),
        col("规格", 100, CellType::Text, ro, "", "F_goodstyle"),
        col("产地", 60, CellType::Text, ro, "", "F_goodsarea"),
        col("单位", 30, CellType::Text, ro, "", "F_goodsunit"),
        col("库存id", 50, CellType::Integer, ro, "F_kcid"),
        col("生产批号", 70, CellType::Text, ro, "f_goodsproofno"),
        col("有效期至", 60, CellType::Text, ro, "f_enddate"),
        col("账面数量", 50, CellType::Number, ro, "F_acntqty"),
        col("单价", 70, CellType::Number, ro, "F_price"),
        col("金额", 75, CellType::Money, ro, "F_money"),
        col("实际数量", 60, CellType::Number, false, "F_realqty"),
        col("供应商id", 60, CellType::Integer, ro, "F_ksid"),
    };
    k.columns[Counted].keys = KeyRule::SignedDecimal;
    // Only the goods id and the counted quantity are typed.
    k.columns[GoodsId].entry = k.columns[Counted].entry = true;
    k.initialRows = 17;
    k.wrapColumn = Counted;
    // These name the count, price, amount and book quantity columns for the shared code.
    k.qtyColumn = Counted;
    k.priceColumn = Price;
    k.amountColumn = Amount;
    k.bookColumn = Book;
    k.afterLookupColumn = Counted;
    // A line needs both a goods id and a count.
    k.requiredColumns = {GoodsId, Counted};
    k.hooks.cellCheck = codeWithoutGoods;
    k.hooks.saved = saved;
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

} // namespace Stocktaking
