/*
 * Reads the goods and front-counter stock the retail counter sells from, all on one database
 * connection. The constructor turns the minus-stores flag into a choice fixed for the object's
 * life: while stock may not go negative, searches list only goods in stock and frontStock only
 * positive quantities; otherwise any goods item and any non-zero quantity. search counts matches,
 * findGoods and pickSql build statements from the same GoodsSearch, goods reads one row by id, and
 * frontStock lists the batches in the order a sale takes them.
 */
#include "retail/core/counterlookup.h"

#include "app/core/session.h"
#include "platform/core/statementcache.h"
#include "refdata/core/goodstext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>


namespace {

// readGoods reads these columns by position, so any change to this order has to be matched there.
const QString kGoodsColumns = QStringLiteral(
    "F_spid, F_goodsname, f_goodstyle, F_goodsarea, F_goodsunit, f_wpack, f_saleprice2, F_hyj, f_dbsl, F_qty");

CounterGoods readGoods(const QSqlQuery &q)
{
    CounterGoods g;
    g.spid = q.value(0).toLongLong();
    // Reads the text fields starting at column 1, in the order name, style, area, unit given by
    // the column list.
    readGoodsText(q, 1, &g.name, &g.style, &g.area, &g.unit);
    g.shelf = q.value(5).toString();
    g.retailPrice = q.value(6).toDouble();
    g.memberPrice = q.value(7).toDouble();
    g.saleLimit = q.value(8).toDouble();
    g.totalQty = q.value(9).toDouble();
    return g;
}

} // namespace

CounterLookup::CounterLookup(const QString &minusStoresFlag, QSqlDatabase db)
    : mDb(db), mNoNegativeStock(!Session::mayStockGoNegative(minusStoresFlag)),
      // While stock may not go negative, goods with stock (never a category); otherwise any goods.
      mSearch(GoodsSearch::ForSale | (mNoNegativeStock ? GoodsSearch::InStock : GoodsSearch::GoodsItems), db)
{
}

GoodsSearch::Answer CounterLookup::search(const QString &typed) const
{
    return mSearch.find(typed);
}

QList<CounterGoods> CounterLookup::findGoods(const QString &typed) const
{
    // Goods with the most stock come first, ties broken by id; the query is forward-only because
    // each row is read once.
    const PickQuery pick = mSearch.pick(typed, kGoodsColumns, QStringLiteral("F_qty DESC, F_spid"));
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    q.prepare(pick.text);
    for (const QVariant &v : pick.values)
        q.addBindValue(v);
    QList<CounterGoods> found;
    // A failed statement is only logged, and the caller gets an empty list, just as for no match.
    if (!q.exec()) {
        qWarning("counter goods: %s", qPrintable(q.lastError().text()));
        return found;
    }
    while (q.next())
        found << readGoods(q);
    return found;
}

CounterGoods CounterLookup::goods(qint64 spid, bool *found, DbResult *status) const
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT ") + kGoodsColumns + QStringLiteral(" FROM goods WHERE F_spid = ?"));
    q.addBindValue(spid);
    const bool ran = q.exec();
    // status and found are both optional; a statement that ran but matched no row reports success
    // with found false and returns an empty CounterGoods.
    if (status)
        *status = ran ? DbResult::success() : DbResult::failure(q.lastError());
    const bool ok = ran && q.next();
    if (found)
        *found = ok;
    return ok ? readGoods(q) : CounterGoods();
}

FrontStock CounterLookup::frontStock(qint64 spid) const
{
    // The statement text depends only on mNoNegativeStock, which is fixed per object, so
    // StatementCache can reuse one prepared statement across calls. Rows are ordered by locations
    // with F_flag 0 first, then earliest expiry, then lowest row id.
    QSqlQuery &q = StatementCache::prepared(mDb, QStringLiteral(
                  "SELECT p.F_id, p.F_storeloc, p.F_goodsproofno, p.F_enddate, p.F_ksid, p.F_hjh, p.F_jrdate, "
                  "p.F_remark, p.F_qty, p.F_price FROM singprof p LEFT JOIN storeloc s ON p.F_storeloc = s.F_storeloc "
                  "WHERE ")
              + (mNoNegativeStock ? QStringLiteral("p.F_qty > 0") : QStringLiteral("p.F_qty <> 0"))
              + QStringLiteral(" AND s.F_loctype = '前台' AND p.F_spid = ? "
                               "ORDER BY CASE WHEN s.F_flag = 0 THEN 0 ELSE 1 END, p.F_enddate, p.F_id"));
    q.addBindValue(spid);
    FrontStock stock;
    if (!q.exec()) {
        // On failure the result carries the error, with no rows and its default total.
        stock.status = DbResult::failure(q.lastError());
        return stock;
    }
    double total = 0;
    while (q.next()) {
        FrontStockRow r;
        r.id = q.value(0).toLongLong();
        r.storeloc = q.value(1).toString().trimmed();
        r.batch = q.value(2).toString();
        r.expiry = q.value(3).toString();
        r.supplierId = q.value(4).toString();
        r.shelfNo = q.value(5).toString();
        r.entryDate = q.value(6).toString();
        r.remark = q.value(7).toString();
        r.qty = q.value(8).toDouble();
        r.price = q.value(9).toDouble();
        total += r.qty;
        stock.rows << r;
    }
    // The total is the sum of the row quantities, rounded to two decimals: rows of 3 and 2.5 give
    // 5.5.
    stock.total = TicketModel::round2(total);
    return stock;
}

QString CounterLookup::pickSql(const QString &typed, QVariantList *values) const
{
    // Uses the same search filter as findGoods but with captioned columns for the pick list,
    // sorted by stock alone; the bind values are appended after any already in *values, which must
    // not be null.
    const PickQuery pick = mSearch.pick(typed, QStringLiteral(
        "F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, F_goodsarea AS 产地, F_goodsunit AS 单位, "
        "F_qty AS 数量, f_saleprice2 AS 零售价, F_hyj AS 会员价, f_dbsl AS 单笔限售, f_wpack AS 静货架"),
                                        QStringLiteral("F_qty DESC"));
    *values << pick.values;
    return pick.text;
}
