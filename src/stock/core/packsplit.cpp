/*
 * Looks up the source and target goods of a pack split, lists the source goods' stock rows and
 * performs the split. goodsMatching builds the lookup statement, and answer() runs it with LIMIT 2
 * to tell none, one and several apart; it then rebuilds the pick list without the stock filter.
 * split() checks the request with missingChoice and its own number checks before opening a
 * transaction. It then copies the source row, takes the packs out of it and creates the target row
 * from that copy, committing only after both postings succeed.
 */
#include "stock/core/packsplit.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"
#include "platform/core/money.h"
#include "platform/core/transaction.h"
#include "stock/core/stockposting.h"
#include "platform/core/numbertext.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PackSplit {

namespace {

// Goods items matching the text; `withStock` keeps only goods with stock.
PickQuery goodsMatching(const QString &typed, bool withStock, const QSqlDatabase &db)
{
    PickQuery p;
    p.text = QStringLiteral("SELECT CAST(F_spid AS TEXT) AS 编号, F_goodsname AS 名称, F_simplename AS 简码, F_goodstyle AS 规格, "
                            "F_goodsunit AS 单位, F_goodsarea AS 产地, F_qty AS 数量 FROM goods WHERE bz = 3");
    // Example: "12" gives F_simplename containing "12" OR F_spid = 12, binding LikeContains(text)
    // first and 12 second to match the placeholder order; "ab" gets only the short-code test.
    const QString text = typed.trimmed();
    if (!text.isEmpty()) {
        p.text += QStringLiteral(" AND (F_simplename ") + Dialect(db).likeCi() + QStringLiteral(" ? ESCAPE '\\'");
        p.values << LikeContains(text);
        bool whole = false;
        const qlonglong id = text.toLongLong(&whole);
        if (whole) {
            p.text += QStringLiteral(" OR F_spid = ?");
            p.values << id;
        }
        p.text += QLatin1Char(')');
    }
    if (withStock)
        p.text += QStringLiteral(" AND F_qty > 0");
    p.text += QStringLiteral(" ORDER BY F_spid");
    return p;
}

GoodsAnswer answer(const QString &text, bool withStock, const QSqlDatabase &db)
{
    GoodsAnswer a;
    const PickQuery counted = goodsMatching(text, withStock, db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // LIMIT 2 is enough to tell none, one and several apart, so count never exceeds 2 and only the
    // first row's id, name and unit are kept.
    q.prepare(counted.text + QStringLiteral(" LIMIT 2"));
    for (const QVariant &v : counted.values)
        q.addBindValue(v);
    if (!q.exec()) {
        a.status = DbResult::failure(q.lastError());
        return a;
    }
    while (q.next()) {
        if (++a.count == 1) {
            a.id = q.value(0).toLongLong();
            a.name = q.value(1).toString().trimmed();
            a.unit = q.value(4).toString().trimmed();
        }
    }
    // The pick list shows every match, with stock or not.
    a.pick = goodsMatching(text, false, db);
    return a;
}

} // namespace

GoodsAnswer sourceGoods(const QString &text, const QSqlDatabase &db)
{
    return answer(text, true, db);
}

GoodsAnswer targetGoods(const QString &text, const QSqlDatabase &db)
{
    return answer(text, false, db);
}

PickQuery stockRows(qint64 goodsId)
{
    PickQuery p;
    p.text = QStringLiteral(
        "SELECT g.F_goodsname AS F_GoodsName, g.F_goodstyle AS F_Goodstyle, s.F_storeloc AS F_StoreLoc, "
        "g.F_goodsunit AS F_GoodsUnit, g.F_goodsarea AS F_GoodsArea, s.F_qty AS F_qty, s.F_price AS F_Price, "
        "s.F_goodsproofno AS F_GoodsProofNo, s.F_enddate AS F_EndDate, s.F_jrdate AS F_JRdate, s.F_id AS F_id, "
        "s.F_ksid AS F_ksid, s.F_proofno AS f_proofno "
        "FROM singprof s JOIN goods g ON g.F_spid = s.F_spid WHERE s.F_qty > 0 AND s.F_spid = ? ORDER BY s.F_enddate, s.F_id");
    p.values << goodsId;
    return p;
}

QString unitPriceText(double price, double rate)
{
    return NumberText::plain(price / rate);
}

QString missingChoice(const Request &rq)
{
    if (rq.sourceGoods == 0 || rq.stockId == 0)
        return NoSource;
    // Splitting goods into themselves would only move stock between rows under a split's name.
    if (rq.targetGoods == 0 || rq.targetGoods == rq.sourceGoods)
        return NoTarget;
    return QString();
}

Result split(const Request &rq, const QSqlDatabase &db)
{
    Result r;
    r.userText = missingChoice(rq);
    if (!r.userText.isEmpty()) {
        r.reason = r.userText;
        return r;
    }
    bool priceOk = false;
    const double unitPrice = rq.unitPrice.trimmed().toDouble(&priceOk);
    // The checks run in this order: fewer than 1 pack answers NoPacks even when the rate is also
    // bad, a rate of 0 or less answers NoTarget, and an unreadable price leaves userText empty
    // with only the log reason set.
    if (!priceOk || rq.rate <= 0 || rq.packs < 1) {
        // Say which value is missing, as the other checks do; a rate of nothing has no target count.
        r.userText = rq.packs < 1 ? NoPacks : rq.rate <= 0 ? NoTarget : QString();
        r.reason = QStringLiteral("split of %1 packs at rate %2, unit price \"%3\"").arg(rq.packs).arg(rq.rate).arg(rq.unitPrice);
        return r;
    }
    // Nothing is written before this point, and every return below comes before the commit, so
    // nothing this call posts is committed on failure.
    Transaction t(db);
    if (!t.isActive()) {
        r.reason = t.error();
        return r;
    }
    Stock::StockService stock(db);
    Stock::NewStockRow row;
    // The copy of the source row becomes the template of the new row below, keeping its document
    // number and every column not overwritten later.
    const Stock::StockResult read = stock.copyOfRow(rq.stockId, &row);
    if (!read) {
        r.reason = read.reason;
        return r;
    }
    // Example: a rate of 10 and 3 packs give 30 units; at a unit price of 1.2 the new row is worth
    // 36.00.
    const double units = rq.rate * rq.packs;

    Stock::LedgerRow out;
    out.proofNo = row.proofNo;
    out.kind = rq.several ? Stock::Kind::SplitSource : Stock::Kind::SplitSourceOne;
    out.qty = rq.packs;
    // The source leaves at its own row price, rounded to the fen: 3 packs at 12.00 take 36.00 out.
    out.money = Money::atFen(row.price * rq.packs);
    out.date = rq.date;
    out.goodsId = rq.sourceGoods; // a row of other goods is refused
    // The remark carries the unit count as text, so 30 in the example above.
    out.remark = NumberText::plain(units);
    out.clr = rq.user;
    out.splitGoodsId = rq.targetGoods;
    // The negative quantity takes the packs out of the source row; with Refuse, a row holding
    // fewer packs fails with insufficient set, which the user sees as MoreThanBatch.
    const Stock::StockResult taken =
        stock.moveRow(rq.stockId, -rq.packs, out, Stock::GoodsTotal::Adjust, Stock::Negative::Refuse);
    if (!taken) {
        if (taken.insufficient)
            r.userText = MoreThanBatch;
        r.reason = taken.reason;
        return r;
    }

    // The copy is reused for the target: goods, quantity, price and money are replaced, and shelf
    // and remark are cleared rather than inherited.
    row.goodsId = rq.targetGoods;
    row.qty = units;
    row.price = unitPrice;
    row.money = Money::atFen(unitPrice * units);
    row.shelf.clear();
    row.remark.clear();
    Stock::LedgerRow in;
    in.proofNo = row.proofNo;
    in.kind = rq.several ? Stock::Kind::SplitTarget : Stock::Kind::SplitTargetOne;
    in.qty = units;
    in.money = row.money;
    in.date = rq.date;
    in.splitGoodsId = rq.sourceGoods;
    const Stock::StockResult made = stock.createRow(row, in, Stock::GoodsTotal::Adjust);
    if (!made) {
        r.reason = made.reason;
        return r;
    }
    if (!t.commit()) {
        r.reason = t.error();
        return r;
    }
    r.ok = true;
    // The id of the created target row is reported only once the commit has succeeded.
    r.newStockId = made.stockId;
    return r;
}

} // namespace PackSplit
