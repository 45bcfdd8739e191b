#include "document/priceadjustmentsheet.h"
#include "platform/core/linerefusal.h"

#include "refdata/core/goodssearch.h"

#include "document/documentlines.h"
#include "platform/core/money.h"
#include "stock/core/priceadjustment.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PriceAdjustmentSheet {

namespace {

QString text(const QVariantMap &goods, const char *alias)
{
    return goods.value(QString::fromUtf8(alias)).toString().trimmed();
}

QString priceText(const QVariantMap &goods, const char *alias)
{
    const QVariant v = goods.value(QString::fromUtf8(alias));
    return v.isNull() ? QString() : DocumentLines::numberText(v.toDouble());
}

// A picked goods fills the whole line; the new prices start as the old ones.
void fillLine(DocumentLines &lines, int row, const QVariantMap &goods, const QSqlDatabase &)
{
    lines.setText(row, GoodsId, text(goods, "编号"));
    lines.setText(row, Name, text(goods, "名称"));
    lines.setText(row, Spec, text(goods, "规格"));
    lines.setText(row, Origin, text(goods, "产地"));
    lines.setText(row, Unit, text(goods, "单位"));
    lines.setText(row, Stock, priceText(goods, "数量"));
    lines.setText(row, OldRetail, priceText(goods, "零售价"));
    lines.setText(row, OldMember, priceText(goods, "会员价"));
    lines.setText(row, Retail, priceText(goods, "零售价"));
    lines.setText(row, Member, priceText(goods, "会员价"));
}

// Every goods match, one included, goes through the pick list so "全选" can take them all.
LineLookup lookup(const QString &typed, const QSqlDatabase &db)
{
    LineLookup a;
    a.pick = PriceAdjustment::goods(typed, db);
    // Only whether anything matches counts here: the search stops at the second goods.
    const GoodsSearch::Answer found = GoodsSearch(GoodsSearch::GoodsItems, db).find(typed.trimmed());
    a.status = found.status;
    if (!a.status)
        return a;
    a.count = found.count > 0 ? 2 : 0;
    return a;
}

bool retailChanged(const DocumentLine &l)
{
    bool newOk = false, oldOk = false;
    const double now = l.cells.value(Retail).trimmed().toDouble(&newOk);
    const double before = l.cells.value(OldRetail).trimmed().toDouble(&oldOk);
    return !newOk || !oldOk || Money::toFen(now) != Money::toFen(before);
}

// Every line that will be stored holds prices: the retail price always, the member price
// when it is not left empty.
CellProblem checkPrices(const DocumentLines &lines)
{
    for (const DocumentLine &l : lines.keptLines()) {
        for (int c : {Retail, Member}) {
            const QString t = l.cells.value(c).trimmed();
            // An empty member price keeps the goods' own, but not beside a new retail price:
            // the two are set together.
            if (c == Member && t.isEmpty() && !retailChanged(l))
                continue;
            if (!PriceAdjustment::isPrice(t))
                return {QString::number(l.index) + QStringLiteral("行价格错误"), l.index, c};
        }
    }
    return {};
}

// Sets the goods' prices and keeps the lines that changed one, with the prices they replaced
// as read in this transaction.
DbResult storing(const QSqlDatabase &db, const DocumentHead &, QList<DocumentLine> *lines)
{
    QList<PriceAdjustment::Change> changes;
    for (const DocumentLine &l : *lines) {
        PriceAdjustment::Change c;
        bool whole = false;
        c.goodsId = l.cells.value(GoodsId).trimmed().toLongLong(&whole);
        if (!whole)
            return lineRefusal(l.index, QStringLiteral("商品编号错误"), QStringLiteral("no goods id"));
        c.retail = l.cells.value(Retail);
        c.member = l.cells.value(Member);
        changes.append(c);
    }
    const DbResult r = PriceAdjustment::apply(db, &changes);
    if (!r)
        return r;
    QList<DocumentLine> kept;
    for (int i = 0; i < lines->size(); ++i) {
        const PriceAdjustment::Change &c = changes[i];
        if (!c.changed)
            continue;
        DocumentLine l = (*lines)[i];
        l.cells[OldRetail] = c.oldRetail;
        l.cells[OldMember] = c.oldMember;
        l.cells[Retail] = c.storedRetail;
        l.cells[Member] = c.storedMember;
        kept.append(l);
    }
    *lines = kept;
    return DbResult::success();
}

DocumentKind make()
{
    DocumentKind k;
    k.name = QStringLiteral("商品调价");
    k.heading = QStringLiteral("药品调价单");
    k.rightsCode = QStringLiteral("C07");
    k.headTable = QStringLiteral("goodsprices");
    k.lineTable = QStringLiteral("goodspricem");
    k.numberKey = QStringLiteral("goodsprice");
    k.staffColumn.clear();
    k.partnerColumn.clear();
    k.totalColumn.clear();
    k.buyerEdit.clear();
    k.remarkEdit = QStringLiteral("RzEdit1");
    k.totalPane.clear();
    k.hasAudit = false;
    k.reportKey = QStringLiteral("goodsprice");
    k.printModal = true;
    k.printWhenShown = true;
    k.goodsPickMode = QStringLiteral("sptj");
    k.goodsPickAll = true;
    k.saveQuestion = QStringLiteral("确认要保存调价单吗?");
    k.savedText = QStringLiteral("保存成功.");

    const bool ro = true;
    k.columns = {
        lineColumn("", 30, CellType::Integer, KeyRule::Any, ro, ""),
        lineColumn("编号", 50, CellType::Integer, KeyRule::Any, false, "F_spid"),
        lineColumn("商品名称", 130, CellType::Text, KeyRule::Any, ro, "", "F_goodsname"),
        lineColumn("规格", 100, CellType::Text, KeyRule::Any, ro, "", "F_goodstyle"),
        lineColumn("产地", 60, CellType::Text, KeyRule::Any, ro, "", "F_goodsarea"),
        lineColumn("单位", 30, CellType::Text, KeyRule::Any, ro, "", "F_goodsunit"),
        lineColumn("库存总量", 50, CellType::Number, KeyRule::Any, ro, "F_qty"),
        lineColumn("原零售价", 70, CellType::Money, KeyRule::Any, ro, "F_oldsp2"),
        lineColumn("原会员价", 85, CellType::Text, KeyRule::Any, ro, "F_oldhyj"),
        lineColumn("零售价", 70, CellType::Money, KeyRule::Any, false, "F_saleprice2"),
        lineColumn("会员价", 60, CellType::Text, KeyRule::Any, false, "f_hyj"),
    };
    k.columns[Retail].keys = k.columns[Member].keys = KeyRule::SignedDecimal;
    k.columns[GoodsId].entry = k.columns[Retail].entry = k.columns[Member].entry = true;
    k.initialRows = 17;
    k.wrapColumn = Member;
    k.afterLookupColumn = Retail;
    // An empty member price keeps the goods' member price, so the retail price alone decides.
    k.requiredColumns = {GoodsId, Retail};

    k.hooks.goodsLookup = lookup;
    k.hooks.fillLine = fillLine;
    k.hooks.cellCheck = checkPrices;
    k.hooks.storing = storing;
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

} // namespace PriceAdjustmentSheet
