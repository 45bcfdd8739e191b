/*
 * Describes the goods-acceptance document kind to the shared document machinery. make builds its
 * columns, line rules and hooks, and kind hands out that single copy. fillLine fills a row when a
 * goods is chosen. audited runs inside the audit to book the supplier, mark an imported plan and
 * post stock. headProblem and lineFindings are the head and line checks of a save.
 */
#include "document/acceptance.h"

#include "app/core/services.h"
#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "document/purchaseaudit.h"
#include "platform/core/numbertext.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Acceptance {

namespace {


// Defaults written into every newly filled line; the cells are not read-only, so the receiver may
// change them.
const QString kQuality = QStringLiteral("未见异常");
const QString kConclusion = QStringLiteral("合格");

// A chosen goods: its names, the default expiry, quantity 1 at its reference price and the
// usual quality findings; area and batch are left for the user.
void fillLine(DocumentLines &lines, int row, const QVariantMap &goods, const QSqlDatabase &db)
{
    // Location and batch are blanked so nothing from a goods chosen earlier on this row remains.
    PurchaseAudit::fillGoods(lines, row, goods);
    lines.setText(row, Location, QString());
    lines.setText(row, Batch, QString());
    lines.setText(row, Expiry, DefaultExpiryText(db));
    lines.setText(row, Qty, QStringLiteral("1"));
    // The quantity is 1, so 单价 and 金额 receive the same text, formatted from 参考价 with the pattern
    // 0.00.
    const QString price = NumberText::formatted(goods.value(QStringLiteral("参考价")).toDouble(), QStringLiteral("0.00"));
    lines.setText(row, Price, price);
    lines.setText(row, Amount, price);
    lines.setText(row, Quality, kQuality);
    lines.setText(row, Conclusion, kConclusion);
    lines.setText(row, Remark, QString());
}

// Each step returns at the first failure. When supplier booking fails, the plan is not marked and
// nothing is posted.
DbResult audited(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &)
{
    DbResult r = PurchaseAudit::book(SupplierBooks::Kind::Acceptance, db, head);
    if (!r)
        return r;
    // An acceptance imported from a purchase plan carries the plan's number in PlanColumn, and
    // every buyjhsps row with that F_proofno gets F_bz = 1. A blank number skips the update.
    const QString plan = head.extra.value(PlanColumn).toString().trimmed();
    if (!plan.isEmpty()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE buyjhsps SET F_bz = 1 WHERE F_proofno = ?"));
        q.addBindValue(plan);
        if (!q.exec())
            return DbResult::failure(q.lastError());
    }
    return PurchaseAudit::postUnlessStockInAudit(db, head);
}

DocumentKind make()
{
    DocumentKind k = PurchaseAudit::purchaseKind(1, QStringLiteral("BuyProof"), QStringLiteral("buy"), QStringLiteral("jhys"));
    k.name = QStringLiteral("验收开票");
    k.heading = QStringLiteral("药品(商品)验收开票");
    k.pressSetsCurrentRow = true;
    k.expiryLeaveColumn = Expiry;
    k.rightsCode = QStringLiteral("B02");
    k.extraHeadColumns = {PlanColumn};
    k.reportOrder = QStringLiteral("g.F_drugform");
    k.saveQuestion = QStringLiteral("确认要保存验收单吗?");
    k.auditQuestion = QStringLiteral("确认要审核验收单吗?");
    // 库存总量, 零售价, 批准文号
    k.goodsPanes = {QStringLiteral("RzStatusPane3"), QStringLiteral("RzStatusPane4"), QStringLiteral("RzStatusPane5")};

    const bool ro = true;
    k.columns = PurchaseAudit::goodsColumns();
    // These are appended after the shared goods columns in the order of the Column enum. The loops
    // below index k.columns by that enum, so the positions must stay aligned with it.
    k.columns += {
        lineColumn("库区", 70, CellType::Text, KeyRule::Any, false, "f_storeloc"),
        lineColumn("生产批号", 80, CellType::Text, KeyRule::Any, false, "f_goodsproofno"),
        lineColumn("有效期至", 80, CellType::Text, KeyRule::Any, false, "f_enddate"),
        lineColumn("数量", 55, CellType::Number, KeyRule::Decimal, false, "F_qty"),
        lineColumn("单价", 60, CellType::Money, KeyRule::Decimal, false, "F_taxprice"),
        lineColumn("金额", 70, CellType::Money, KeyRule::Any, ro, "F_taxmoney"),
        lineColumn("质量状况", 70, CellType::Text, KeyRule::Any, false, "f_clast"),
        lineColumn("验收结论", 60, CellType::Text, KeyRule::Any, false, "f_dlast"),
        lineColumn("备注", 100, CellType::Text, KeyRule::Any, false, "F_remark"),
    };
    for (int c : {int(Batch), int(Expiry), int(Qty), int(Price)})
        k.columns[c].entry = true;
    // What the receiver types from the delivery note: batch, quantity and price stand out.
    for (int c : {int(Batch), int(Qty), int(Price)})
        k.columns[c].emphasis = true;
    // Enter in 备注 or to its right goes to column 1 of the next row. A single lookup match puts the
    // caret in 库区 and keeps a quantity and price already typed.
    k.wrapColumn = Remark;
    k.qtyColumn = Qty;
    k.priceColumn = Price;
    k.amountColumn = Amount;
    k.afterLookupColumn = Location;
    k.keptOnMatch = {Qty, Price};
    // A named goods line without a quantity is a mistake to report, not a line to drop.
    k.requiredColumns = {GoodsId, Name};
    // An empty quantity fails the save. Through nonZeroColumn, a quantity that parses as exactly 0
    // makes the row no line at all.
    k.numberRequired = {Qty};
    k.nonZeroColumn = Qty;

    k.hooks.goodsLookup = [](const QString &text, const QSqlDatabase &db) {
        return DocumentLookups::purchasableGoods(text, db);
    };
    k.hooks.fillLine = fillLine;
    k.hooks.audited = audited;
    return k;
}

} // namespace

const DocumentKind &kind()
{
    // Built on the first call and shared by every later one.
    return onceMade<make>();
}

QString headProblem(const DocumentHead &head)
{
    // The save is refused for a blank or whitespace-only buyer, or for a supplier never looked up
    // (null id).
    if (head.staff.trimmed().isEmpty() || head.partnerId.isNull())
        return QStringLiteral("采购员或供应商不能为空");
    return QString();
}

QList<Finding> lineFindings(const DocumentLines &lines, const QDate &today, int nearExpiryDays)
{
    QList<Finding> out;
    // Rows count from 1, as in DocumentLines. A row without a name is skipped, not checked.
    for (int row = 1; row <= lines.lineRows(); ++row) {
        if (lines.text(row, Name).trimmed().isEmpty())
            continue;
        const QString rowText = QString::number(row);
        // Only yyyy-MM-dd parses. With nearExpiryDays 180, an expiry 100 days after today gives
        // 100 < 180 and asks, while one 200 days away passes. An invalid today skips the
        // near-expiry check.
        const QDate expiry = QDate::fromString(lines.text(row, Expiry).trimmed(), QStringLiteral("yyyy-MM-dd"));
        // An unparsable expiry, blank included, refuses and ends the list at once.
        if (!expiry.isValid()) {
            out.append({Finding::Refuse, row, Expiry, rowText + QStringLiteral("行日期格式错误")});
            return out;
        }
        // An expiry already past is nearer than any, not farther: it asks too.
        if (today.isValid() && today.daysTo(expiry) < nearExpiryDays)
            out.append({Finding::Ask, row, Expiry, rowText + QStringLiteral("行为近效期商品，要保存吗?")});
        // A row that asks and then has no 库区 yields both findings, with the Ask before the Refuse.
        if (lines.text(row, Location).trimmed().isEmpty()) {
            out.append({Finding::Refuse, row, Location, rowText + QStringLiteral("库区不能为空")});
            return out;
        }
    }
    return out;
}

} // namespace Acceptance
