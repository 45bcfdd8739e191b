/*
 * Builds two supplier-settlement document kinds, one by amount and one by consignment quantity, as
 * DocumentKind descriptions whose hooks the shared document code calls. A picked open line arrives
 * through sourceLookup, which calls OpenLines::find, and fillLine turns that row into grid cells.
 * Before the save, cellCheck validates the typed numbers; storing drops the lines that move no
 * money; saved checks each stored line against the supplier's open lines; audited applies the
 * settlement. The consignment kind starts from the same settlementKind base and reuses the amount
 * kind's helpers, but replaces the columns, fillLine and the storing step.
 */
#include "document/settlement.h"

#include "document/documentlines.h"
#include "document/purchaseaudit.h"
#include "platform/core/money.h"
#include "stock/core/openlines.h"
#include "stock/core/settlementaudit.h"

#include <QDate>

namespace SettlementByAmount {

namespace {
// The head column holding the settlement way. It is listed in the shared kind's extra head columns
// and read back by wayOf.
const QString kWay = QStringLiteral("f_jsfs");

// Asks OpenLines for the supplier's open lines that match the typed text. A head without a partner
// searches with an empty partner id. The shape chooses the amount or consignment form of the rows
// and defaults to by amount.
LineLookup openLines(const DocumentHead &head, const QString &text, const QSqlDatabase &db,
                     OpenLines::Shape shape = OpenLines::Shape::ByAmount)
{
    LineLookup a;
    const OpenLines::Answer o = OpenLines::find(head.partnerId.isNull() ? QString() : head.partnerId.toString(), text,
                                                shape, db);
    a.status = o.status;
    a.pick = o.pick;
    // Even one line goes through the pick list: the user sees which document it is.
    a.count = o.any ? 2 : 0;
    return a;
}

// Fills one grid row from a picked open line; the database argument is not used here.
void fillLine(DocumentLines &lines, int row, const QVariantMap &src, const QSqlDatabase &)
{
    auto v = [&](const char *alias) { return src.value(QString::fromUtf8(alias)); };
    auto t = [&](const char *alias) { return v(alias).toString().trimmed(); };
    PurchaseAudit::fillGoods(lines, row, src);
    const QString number = t("单号");
    // Whether the source number is a return decides the sign of the shown quantity. The flag is
    // also passed to payableFen, which gets the raw quantity, not the negated one.
    const bool isReturn = OpenLines::isReturnNumber(number);
    const double qty = v("数量").toDouble();
    const double price = v("价格").toDouble();
    lines.setText(row, StoreLoc, t("货位"));
    lines.setText(row, Batch, t("批号"));
    lines.setText(row, Expiry, t("有效期"));
    lines.setText(row, Qty, DocumentLines::numberText(isReturn ? -qty : qty));
    lines.setText(row, Price, DocumentLines::numberText(price));
    // The payable is worked out in fen from quantity, price and the amount already written off
    // (已冲账), then shown as plain money text.
    lines.setText(row, Payable, Money::plainText(OpenLines::payableFen(qty, price, v("已冲账").toDouble(), isReturn)));
    // Nothing is settled or written off yet. If both amounts stay zero, keepPaying drops the line
    // at storing.
    lines.setText(row, Settled, QStringLiteral("0"));
    lines.setText(row, WrittenOff, QStringLiteral("0"));
    // The source number and source line number are what checkSources later matches against the
    // supplier's open lines.
    lines.setText(row, Source, number);
    lines.setText(row, StockId, QString::number(v("库存ID").toLongLong()));
    lines.setText(row, SourceIndex, t("行号"));
}

// True only when the text parses as money and comes to zero fen. Text that fails to parse is not
// zero, so keepPaying keeps such a line.
bool isZero(const QString &text)
{
    qint64 fen = 0;
    return Money::parseFen(text, &fen) && fen == 0;
}

// A line paying nothing and writing nothing off is no line; one amount is enough, or the
// head's total would hold money no line accounts for.
void keepPaying(QList<DocumentLine> *lines, int settledCol, int writtenOffCol)
{
    // For example, settled 0 with written off 12.50 keeps the line, while 0 with 0 drops it. Kept
    // lines stay in their order.
    QList<DocumentLine> kept;
    for (const DocumentLine &l : *lines)
        if (!isZero(l.cells.value(settledCol)) || !isZero(l.cells.value(writtenOffCol)))
            kept << l;
    *lines = kept;
}

// The amount kind's storing step only prunes the list in place and never fails.
DbResult storing(const QSqlDatabase &, const DocumentHead &, QList<DocumentLine> *lines)
{
    keepPaying(lines, Settled, WrittenOff);
    return DbResult::success();
}

// Every stored line settles an open line of the head's supplier.
DbResult checkSources(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines, int sourceCol,
                      int indexCol)
{
    // One source is built per line: the goods id and line number are trimmed, the source number is
    // taken as stored. OpenLines::checkSources gives the result against the head's partner.
    QList<OpenLines::Source> sources;
    for (const DocumentLine &l : lines)
        sources << OpenLines::Source{l.cells.value(GoodsId).trimmed(), l.cells.value(sourceCol),
                                     l.cells.value(indexCol).trimmed()};
    return OpenLines::checkSources(head.partnerId, sources, db);
}

DbResult saved(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines)
{
    return checkSources(db, head, lines, Source, SourceIndex);
}

// The expiry of every named row, then the numbers the save stores.
CellProblem checkCells(const DocumentLines &lines, const QList<int> &numbers)
{
    // The caret goes to column 11: 应付金额 here, 结算数量 in the consignment grid.
    if (const CellProblem bad = PurchaseAudit::badExpiryCell(lines, Name, Expiry, Payable); !bad.text.isEmpty())
        return bad;
    // Rows start at 1, and a row without a goods id is skipped, so blank rows never fail. In a row
    // with goods, each listed column must parse as money. The first failure, going row by row and
    // then column by column in list order, is returned with its row and column.
    for (int row = 1; row <= lines.lineRows(); ++row) {
        if (lines.text(row, GoodsId).trimmed().isEmpty())
            continue;
        for (int c : numbers) {
            qint64 fen = 0;
            if (!Money::parseFen(lines.text(row, c), &fen))
                return {QStringLiteral("保存失败！！"), row, c};
        }
    }
    // A default CellProblem with empty text means every checked cell passed.
    return {};
}

DbResult audited(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &)
{
    // The audit date is today's local date formatted as yyyy-MM-dd, not the document's own date.
    return SettlementAudit::apply(db, head.number, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// What both kinds of settlement share: tables, number, browse list, head, messages, print.
DocumentKind settlementKind()
{
    // Both make() functions start from this base and set the heading, rights code, columns and
    // line hooks themselves. Only the audited hook is shared. Rows carry 1 in f_proofflag.
    DocumentKind k;
    k.name = QStringLiteral("进货结算");
    k.headTable = QStringLiteral("payproofs");
    k.lineTable = QStringLiteral("payproofm");
    k.numberKey = QStringLiteral("BuyPay");
    k.kindColumn = QStringLiteral("f_proofflag");
    k.kindValue = 1;
    k.totalColumn = QStringLiteral("F_money");
    k.extraHeadColumns = {kWay};
    k.headFirst = true;
    k.saveQuestion = QStringLiteral("确认要保存结算单吗?");
    k.auditQuestion = QStringLiteral("确认要审核结算单吗?");
    k.alreadyAuditedText = QStringLiteral("此单据已审核");
    k.reopenWhenAudited = true;
    k.partnerAndLineRequired = true;
    k.pressSetsCurrentRow = true;
    k.goodsPickAll = true;
    k.goodsPickFilter = true;
    k.supplierNotKindOne = true;
    k.supplierPickColumns = Partners::Columns::Short;
    k.reportKey = QStringLiteral("BuyPay");
    k.printAfterAuditQuestion = QStringLiteral("确认打印吗?");
    k.hooks.audited = audited;
    return k;
}

DocumentKind make()
{
    DocumentKind k = settlementKind();
    k.heading = QStringLiteral("进货结算单");
    k.rightsCode = QStringLiteral("B03");

    const bool ro = true;
    // The appended columns line up with the Column enum only if goodsColumns supplies exactly the
    // six columns Index to Unit, so that 库区 lands at StoreLoc, index 6. Changing either list means
    // changing the other.
    k.columns = PurchaseAudit::goodsColumns();
    k.columns += {
        lineColumn("库区", 60, CellType::Text, KeyRule::Any, ro, "F_storeloc"),
        lineColumn("生产批号", 80, CellType::Text, KeyRule::Any, ro, "f_goodsproofno"),
        lineColumn("有效期至", 80, CellType::Text, KeyRule::Any, ro, "f_enddate"),
        lineColumn("数量", 60, CellType::Number, KeyRule::Any, ro, "F_qty"),
        lineColumn("价格", 60, CellType::Number, KeyRule::Any, ro, "F_price"),
        lineColumn("应付金额", 70, CellType::Money, KeyRule::Any, ro, "F_actmoney"),
        lineColumn("结算金额", 70, CellType::Money, KeyRule::SignedDecimal, false, "F_money"),
        lineColumn("冲账金额", 70, CellType::Money, KeyRule::SignedDecimal, false, "F_czmoney"),
        lineColumn("备注", 90, CellType::Text, KeyRule::Any, ro, "F_sourceproofno"),
        lineColumn("库存ID", 60, CellType::Integer, KeyRule::Any, ro, "f_kcid"),
        lineColumn("行号", 40, CellType::Integer, KeyRule::Any, ro, "F_sourceindex"),
    };
    k.columns[SourceIndex].hidden = true;
    // Only the goods id, settled amount and written-off amount take entry. The payable and the
    // other cells are read-only and are filled by fillLine.
    for (int c : {int(GoodsId), int(Settled), int(WrittenOff)})
        k.columns[c].entry = true;
    for (int c : {int(Qty), int(Payable), int(WrittenOff)})
        k.columns[c].emphasis = true;
    k.initialRows = 18;
    k.wrapColumn = Source;
    k.alsoWrapColumn = WrittenOff;
    k.amountColumn = Settled;
    k.afterLookupColumn = Settled;
    k.requiredColumns = {GoodsId, Name};
    k.buyerPickMode = QStringLiteral("jhjsry");
    k.supplierPickMode = QStringLiteral("jhjsks");
    k.goodsPickMode = QStringLiteral("jhjs");

    // The lambda leaves out the shape, so the lookup uses the by-amount default.
    k.hooks.sourceLookup = [](const DocumentHead &head, const QString &text, const QSqlDatabase &db) {
        return openLines(head, text, db);
    };
    k.hooks.fillLine = fillLine;
    // Both amounts the user types must parse as money before the save goes on.
    k.hooks.cellCheck = [](const DocumentLines &lines) { return checkCells(lines, {Settled, WrittenOff}); };
    k.hooks.storing = storing;
    k.hooks.saved = saved;
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

int wayOf(const DocumentHead &head)
{
    // A head without the way value reads as 0, because toInt of a missing QVariant is 0;
    // non-numeric text also gives 0.
    return head.extra.value(kWay).toInt();
}

} // namespace SettlementByAmount

namespace ConsignmentSettlement {

namespace {

using SettlementByAmount::isZero;

// A picked line with a stock row: its payable quantity is what is not settled yet, negative
// on a return; settled at the purchase price until the user types otherwise.
void fillLine(DocumentLines &lines, int row, const QVariantMap &src, const QSqlDatabase &)
{
    auto v = [&](const char *alias) { return src.value(QString::fromUtf8(alias)); };
    auto t = [&](const char *alias) { return v(alias).toString().trimmed(); };
    PurchaseAudit::fillGoods(lines, row, src);
    const QString number = t("单号");
    // The open quantity is the bought quantity less the settled quantity, put through
    // Money::toFen. For example, 10 bought and 4 settled leaves 6 open, shown as -6 when the
    // source number is a return.
    const qint64 open = Money::toFen(v("数量").toDouble() - v("已结数量").toDouble());
    const QString price = DocumentLines::numberText(v("价格").toDouble());
    lines.setText(row, Date, t("日期"));
    lines.setText(row, Stock, DocumentLines::numberText(v("库存").toDouble()));
    lines.setText(row, Batch, t("批号"));
    lines.setText(row, Expiry, t("有效期"));
    lines.setText(row, PayableQty, Money::text(OpenLines::isReturnNumber(number) ? -open : open));
    lines.setText(row, Price, price);
    // The settlement quantity starts at 0 for the user to type, and the settle price starts at the
    // purchase price.
    lines.setText(row, Qty, QStringLiteral("0"));
    lines.setText(row, SettlePrice, price);
    lines.setText(row, Settled, QStringLiteral("0"));
    lines.setText(row, WrittenOff, QStringLiteral("0"));
    lines.setText(row, Source, number);
    lines.setText(row, StockId, QString::number(v("库存ID").toLongLong()));
    lines.setText(row, SourceIndex, t("行号"));
}

DocumentKind make()
{
    // Uses the same base as the amount kind plus the f_czje head column. The grid is
    // quantity-based, so its column list is replaced whole rather than appended to goodsColumns.
    DocumentKind k = SettlementByAmount::settlementKind();
    k.heading = QStringLiteral("进货结算单(代销)");
    k.rightsCode = QStringLiteral("G09");
    k.extraHeadColumns << QStringLiteral("f_czje");

    const bool ro = true;
    // The nineteen entries follow ConsignmentSettlement::Column one for one, from Date at 0 to
    // ActMoney at 18. The hidden ActMoney column is filled only by the storing step.
    k.columns = {
        lineColumn("", 70, CellType::Text, KeyRule::Any, ro),
        lineColumn("编号", 40, CellType::Integer, KeyRule::Any, false, "F_spid"),
        lineColumn("商品名称", 120, CellType::Text, KeyRule::Any, ro, "", "F_goodsname"),
        lineColumn("规格", 100, CellType::Text, KeyRule::Any, ro, "", "F_goodstyle"),
        lineColumn("产地", 60, CellType::Text, KeyRule::Any, ro, "", "F_goodsarea"),
        lineColumn("单位", 30, CellType::Text, KeyRule::Any, ro, "", "F_goodsunit"),
        lineColumn("库存", 30, CellType::Text, KeyRule::Any, ro, "F_storeloc"),
        lineColumn("生产批号", 60, CellType::Text, KeyRule::Any, ro, "f_goodsproofno"),
        lineColumn("有效期至", 60, CellType::Text, KeyRule::Any, ro, "f_enddate"),
        lineColumn("应付数量", 50, CellType::Number, KeyRule::Any, ro, "f_jsqty"),
        lineColumn("价格", 60, CellType::Number, KeyRule::Any, ro, "f_jsprice"),
        lineColumn("结算数量", 75, CellType::Number, KeyRule::SignedDecimal, false, "F_qty"),
        lineColumn("结算单价", 65, CellType::Number, KeyRule::SignedDecimal, false, "F_price"),
        lineColumn("结算金额", 65, CellType::Money, KeyRule::Any, ro, "F_money"),
        lineColumn("冲账金额", 65, CellType::Money, KeyRule::SignedDecimal, false, "F_czmoney"),
        lineColumn("备注", 70, CellType::Text, KeyRule::Any, ro, "F_sourceproofno"),
        lineColumn("库存ID", 50, CellType::Integer, KeyRule::Any, ro, "f_kcid"),
        lineColumn("行号", 40, CellType::Integer, KeyRule::Any, ro, "F_sourceindex"),
        lineColumn("应付金额", 60, CellType::Money, KeyRule::Any, ro, "F_actmoney"),
    };
    for (int c : {int(SourceIndex), int(ActMoney)})
        k.columns[c].hidden = true;
    // Here the settled amount is read-only; the quantity, settle price and written-off amount are
    // typed.
    for (int c : {int(GoodsId), int(Qty), int(SettlePrice), int(WrittenOff)})
        k.columns[c].entry = true;
    for (int c : {int(PayableQty), int(Qty), int(SettlePrice), int(WrittenOff)})
        k.columns[c].emphasis = true;
    k.initialRows = 17;
    k.wrapColumn = StockId;
    k.alsoWrapColumn = WrittenOff;
    k.amountColumn = Settled;
    k.afterLookupColumn = Qty;
    k.requiredColumns = {GoodsId, Name};
    k.buyerPickMode = QStringLiteral("jhjsrydx");
    k.supplierPickMode = QStringLiteral("jhjsksdx");
    k.goodsPickMode = QStringLiteral("jhjsdx");
    k.expiryLeaveColumn = Expiry;
    k.auditedText = QStringLiteral("保存成功！！");
    k.auditFailedText = QStringLiteral("保存失败！！");

    k.hooks.sourceLookup = [](const DocumentHead &head, const QString &text, const QSqlDatabase &db) {
        // Uses the same lookup as the amount kind, but with the consignment shape of open lines.
        return SettlementByAmount::openLines(head, text, db, OpenLines::Shape::Consignment);
    };
    k.hooks.fillLine = fillLine;
    k.hooks.cellCheck = [](const DocumentLines &lines) {
        // All six numeric columns, quantities and prices included, must pass Money::parseFen, not
        // only the amounts.
        return SettlementByAmount::checkCells(lines, {PayableQty, Price, Qty, SettlePrice, Settled, WrittenOff});
    };
    k.hooks.storing = [](const QSqlDatabase &, const DocumentHead &, QList<DocumentLine> *lines) {
        SettlementByAmount::keepPaying(lines, Settled, WrittenOff);
        // What the line settles is also what it was owed when it was settled.
        for (DocumentLine &l : *lines) {
            // A stored line can hold fewer cells than the grid has columns. Padding with empty
            // strings up to ActMoney, index 18, keeps the assignment in range; for example, 15
            // cells grow to 19.
            while (l.cells.size() <= ActMoney)
                l.cells << QString();
            // This runs after keepPaying, so only lines that were kept get the copy.
            l.cells[ActMoney] = l.cells.value(Settled);
        }
        return DbResult::success();
    };
    k.hooks.saved = [](const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines) {
        // Consignment Source and SourceIndex are 15 and 17, against 14 and 16 in the amount grid,
        // which is why checkSources takes the columns as arguments.
        return SettlementByAmount::checkSources(db, head, lines, Source, SourceIndex);
    };
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

} // namespace ConsignmentSettlement
