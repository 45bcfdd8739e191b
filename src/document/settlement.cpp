#include "document/settlement.h"

#include "document/documentlines.h"
#include "document/purchaseaudit.h"
#include "platform/core/money.h"
#include "stock/core/openlines.h"
#include "stock/core/settlementaudit.h"

#include <QDate>

namespace SettlementByAmount {

namespace {

const QString kWay = QStringLiteral("f_jsfs");

LineLookup openLines(const DocumentHead &head, const QString &text, const QSqlDatabase &db)
{
    LineLookup a;
    const OpenLines::Answer o = OpenLines::find(head.partnerId.isNull() ? QString() : head.partnerId.toString(), text,
                                                OpenLines::Shape::ByAmount, db);
    a.status = o.status;
    a.pick = o.pick;
    // Even one line goes through the pick list: the user sees which document it is.
    a.count = o.any ? 2 : 0;
    return a;
}

void fillLine(DocumentLines &lines, int row, const QVariantMap &src, const QSqlDatabase &)
{
    auto v = [&](const char *alias) { return src.value(QString::fromUtf8(alias)); };
    auto t = [&](const char *alias) { return v(alias).toString().trimmed(); };
    PurchaseAudit::fillGoods(lines, row, src);
    const QString number = t("单号");
    const bool isReturn = OpenLines::isReturnNumber(number);
    const double qty = v("数量").toDouble();
    const double price = v("价格").toDouble();
    lines.setText(row, StoreLoc, t("货位"));
    lines.setText(row, Batch, t("批号"));
    lines.setText(row, Expiry, t("有效期"));
    lines.setText(row, Qty, DocumentLines::numberText(isReturn ? -qty : qty));
    lines.setText(row, Price, DocumentLines::numberText(price));
    lines.setText(row, Payable, Money::plainText(OpenLines::payableFen(qty, price, v("已冲账").toDouble(), isReturn)));
    lines.setText(row, Settled, QStringLiteral("0"));
    lines.setText(row, WrittenOff, QStringLiteral("0"));
    lines.setText(row, Source, number);
    lines.setText(row, StockId, QString::number(v("库存id").toLongLong()));
    lines.setText(row, SourceIndex, t("行号"));
}

bool isZero(const QString &text)
{
    qint64 fen = 0;
    return Money::parseFen(text, &fen) && fen == 0;
}

DbResult storing(const QSqlDatabase &, const DocumentHead &, QList<DocumentLine> *lines)
{
    // A line paying nothing and writing nothing off is no line; one amount is enough, or the
    // head's total would hold money no line accounts for.
    QList<DocumentLine> kept;
    for (const DocumentLine &l : *lines)
        if (!isZero(l.cells.value(Settled)) || !isZero(l.cells.value(WrittenOff)))
            kept << l;
    *lines = kept;
    return DbResult::success();
}

DbResult saved(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines)
{
    QList<OpenLines::Source> sources;
    for (const DocumentLine &l : lines)
        sources << OpenLines::Source{l.cells.value(GoodsId).trimmed(), l.cells.value(Source),
                                     l.cells.value(SourceIndex).trimmed()};
    return OpenLines::checkSources(head.partnerId, sources, db);
}

CellProblem cellCheck(const DocumentLines &lines)
{
    const int bad = PurchaseAudit::firstBadExpiry(lines, Name, Expiry);
    if (bad)
        return {QString::number(bad) + QStringLiteral("行日期格式错误"), bad, Expiry};
    for (int row = 1; row <= lines.lineRows(); ++row) {
        if (lines.text(row, GoodsId).trimmed().isEmpty())
            continue;
        for (int c : {int(Settled), int(WrittenOff)}) {
            qint64 fen = 0;
            if (!Money::parseFen(lines.text(row, c), &fen))
                return {QStringLiteral("保存失败！！"), row, c};
        }
    }
    return {};
}

DbResult audited(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &)
{
    return SettlementAudit::apply(db, head.number, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

DocumentKind make()
{
    DocumentKind k;
    k.name = QStringLiteral("进货结算");
    k.heading = QStringLiteral("进货结算单");
    k.rightsCode = QStringLiteral("B03");
    k.headTable = QStringLiteral("payproofs");
    k.lineTable = QStringLiteral("payproofm");
    k.numberKey = QStringLiteral("BuyPay");
    k.kindColumn = QStringLiteral("f_proofflag");
    k.kindValue = 1;
    k.totalColumn = QStringLiteral("F_money");
    k.extraHeadColumns = {kWay};
    k.headFirst = true;

    const bool ro = true;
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

    k.saveQuestion = QStringLiteral("确认要保存结算单吗?");
    k.auditQuestion = QStringLiteral("确认要审核结算单吗?");
    k.alreadyAuditedText = QStringLiteral("此单据已审核");
    k.buyerPickMode = QStringLiteral("jhjsry");
    k.supplierPickMode = QStringLiteral("jhjsks");
    k.goodsPickMode = QStringLiteral("jhjs");
    k.goodsPickAll = true;
    k.goodsPickFilter = true;
    k.supplierNotKindOne = true;
    k.reportKey = QStringLiteral("BuyPay");
    k.printAfterAuditQuestion = QStringLiteral("确认打印吗?");

    k.hooks.sourceLookup = openLines;
    k.hooks.fillLine = fillLine;
    k.hooks.cellCheck = cellCheck;
    k.hooks.storing = storing;
    k.hooks.saved = saved;
    k.hooks.audited = audited;
    return k;
}

} // namespace

const DocumentKind &kind()
{
    static const DocumentKind k = make();
    return k;
}

int wayOf(const DocumentHead &head)
{
    return head.extra.value(kWay).toInt();
}

} // namespace SettlementByAmount
