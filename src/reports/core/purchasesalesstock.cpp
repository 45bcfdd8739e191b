/*
 * Builds the purchase-sales-stock summary as one statement. Each goods row of bz 3 is left-joined
 * to four per-goods derived tables: audited purchases and returns, retail sales, present stock,
 * and stock movement after the end date. join splices in their text and bound values in the order
 * their placeholders appear. The stock at the end date is the present stock less what moved after
 * it. A second statement lists one goods' audited purchase lines and retail lines of the range
 * together.
 */
#include "reports/core/purchasesalesstock.h"

#include "platform/core/dialect.h"
#include "reports/core/reportsql.h"
#include "stock/core/stockposting.h"

namespace PurchaseSalesStock {

namespace {

// Appends `sub` (text and values) as a derived table.
void join(PickQuery &q, const QString &before, const PickQuery &sub, const QString &after)
{
    // Text and values are appended together, so derived tables must be joined in the order their
    // placeholders occur in the final text.
    q.text += before + sub.text + after;
    q.values += sub.values;
}

using ReportSql::fenTotal;
using ReportSql::whenSet;

// Per goods, the audited kind 1 and -1 lines of the range; quantities are summed plainly and
// amounts in fen.
PickQuery purchases(const QString &start, const QString &end, qint64 goods, qint64 supplier, const QSqlDatabase &db)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT m.F_spid AS spid,"
                            " SUM(CASE WHEN s.f_proofflag = 1 THEN m.F_qty ELSE 0 END) AS bq, %1 AS bf,"
                            " SUM(CASE WHEN s.f_proofflag = -1 THEN m.F_qty ELSE 0 END) AS rq, %2 AS rf"
                            " FROM proofs s JOIN proofm m ON m.f_proofno = s.F_proofno"
                            " WHERE s.F_date >= ? AND s.F_date <= ? AND s.f_checkflag = 1 AND s.f_proofflag IN (1, -1)")
                 .arg(fenTotal(QStringLiteral("CASE WHEN s.f_proofflag = 1 THEN m.F_taxmoney ELSE 0 END"), db),
                      fenTotal(QStringLiteral("CASE WHEN s.f_proofflag = -1 THEN m.F_taxmoney ELSE 0 END"), db));
    // start and end come before the goods and supplier values, matching the order in which the
    // clauses are added.
    q.values << start << end;
    whenSet(q, QStringLiteral(" AND m.F_spid = ?"), goods);
    whenSet(q, QStringLiteral(" AND s.f_ksid = ?"), supplier);
    q.text += QStringLiteral(" GROUP BY m.F_spid");
    return q;
}

PickQuery sales(const QString &start, const QString &end, qint64 goods, qint64 supplier, const QSqlDatabase &db)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT m.F_spid AS spid, SUM(m.F_qty) AS lq, %1 AS lf"
                            " FROM lsproofs s JOIN lsproofm m ON m.f_proofno = s.F_proofno")
                 .arg(fenTotal(QStringLiteral("m.F_money"), db));
    // A retail line's supplier is that of its stock row. The join is added only when a supplier is
    // given, and the p.F_ksid test needs it. Without a supplier, lines whose stock row is missing
    // are still counted.
    if (supplier != 0)
        q.text += QStringLiteral(" JOIN singprof p ON p.F_id = m.F_kcid");
    q.text += QStringLiteral(" WHERE s.F_date >= ? AND s.F_date <= ?");
    q.values << start << end;
    whenSet(q, QStringLiteral(" AND m.F_spid = ?"), goods);
    whenSet(q, QStringLiteral(" AND p.F_ksid = ?"), supplier);
    q.text += QStringLiteral(" GROUP BY m.F_spid");
    return q;
}

PickQuery stockNow(qint64 goods, qint64 supplier)
{
    PickQuery q;
    // 1 = 1 lets each optional clause start with AND.
    q.text = QStringLiteral("SELECT F_spid AS spid, SUM(F_qty) AS q FROM singprof WHERE 1 = 1");
    whenSet(q, QStringLiteral(" AND F_spid = ?"), goods);
    whenSet(q, QStringLiteral(" AND F_ksid = ?"), supplier);
    q.text += QStringLiteral(" GROUP BY F_spid");
    return q;
}

// What the ledger rows after the end date did to the stock rows, per goods.
PickQuery movedSince(const QString &end, qint64 goods, qint64 supplier)
{
    PickQuery q;
    // Inbound kinds count positive, outbound kinds negative and every other kind 0. The eight
    // kinds are bound in placeholder order, followed by the end date.
    q.text = QStringLiteral("SELECT F_spid AS spid, SUM(CASE WHEN F_iostyle IN (?, ?, ?, ?) THEN F_qty"
                            " WHEN F_iostyle IN (?, ?, ?, ?) THEN -F_qty ELSE 0 END) AS q"
                            " FROM storeacnt WHERE F_date > ?");
    q.values << Stock::Kind::Receipt << Stock::Kind::Stocktaking << Stock::Kind::SplitTargetOne
             << Stock::Kind::SplitTarget << Stock::Kind::PurchaseReturn << Stock::Kind::Retail
             << Stock::Kind::SplitSourceOne << Stock::Kind::SplitSource << end;
    whenSet(q, QStringLiteral(" AND F_spid = ?"), goods);
    whenSet(q, QStringLiteral(" AND F_ksid = ?"), supplier);
    q.text += QStringLiteral(" GROUP BY F_spid");
    return q;
}

} // namespace

PickQuery WSP_vbkBuylsStore(const QString &start, const QString &end, qint64 goods, qint64 supplier,
                            const QSqlDatabase &db)
{
    // For example, 50 in stock now, with 20 received and 5 sold after the end date, gives a.q 15
    // and an end quantity of 35. A goods with no stock row or no later movement takes 0 for that
    // side.
    const QString endQty = QStringLiteral("(COALESCE(k.q, 0) - COALESCE(a.q, 0))");
    PickQuery q;
    // F_EndMoney values the end quantity at the goods' f_buyprice, with a null price counting as
    // 0. The outer SELECT binds nothing.
    q.text = QStringLiteral("SELECT g.F_spid AS F_spid, g.F_goodsname AS F_GoodsName, g.f_goodstyle AS F_Goodstyle,"
                            " g.F_goodsunit AS F_GoodsUnit, g.F_goodsarea AS F_GoodsArea,"
                            " COALESCE(p.bq, 0) AS F_BuyQty, CAST(COALESCE(p.bf, 0) AS DOUBLE PRECISION) / 100 AS F_BuyMoney,"
                            " COALESCE(p.rq, 0) AS F_BuyBackQty,"
                            " CAST(COALESCE(p.rf, 0) AS DOUBLE PRECISION) / 100 AS F_BuyBackMoney,"
                            " COALESCE(l.lq, 0) AS F_lsQty, CAST(COALESCE(l.lf, 0) AS DOUBLE PRECISION) / 100 AS f_lsmoney,"
                            " %1 AS F_EndQty,"
                            " %2 AS F_EndMoney FROM goods g")
                 .arg(endQty, Dialect(db).atFen(endQty + QStringLiteral(" * COALESCE(g.f_buyprice, 0)")));
    // The order of these four joins is the order of their bound values; the outer goods filter's
    // value comes after all of them.
    join(q, QStringLiteral(" LEFT JOIN ("), purchases(start, end, goods, supplier, db), QStringLiteral(") p ON p.spid = g.F_spid"));
    join(q, QStringLiteral(" LEFT JOIN ("), sales(start, end, goods, supplier, db), QStringLiteral(") l ON l.spid = g.F_spid"));
    join(q, QStringLiteral(" LEFT JOIN ("), stockNow(goods, supplier), QStringLiteral(") k ON k.spid = g.F_spid"));
    join(q, QStringLiteral(" LEFT JOIN ("), movedSince(end, goods, supplier), QStringLiteral(") a ON a.spid = g.F_spid"));
    q.text += QStringLiteral(" WHERE g.bz = 3");
    // The goods id also filters the outer goods rows, so a one-goods report has at most one row.
    whenSet(q, QStringLiteral(" AND g.F_spid = ?"), goods);
    // Float sums of quantities that cancel leave a residue far below any real quantity.
    q.text += QStringLiteral(" AND (ABS(COALESCE(p.bq, 0)) > 0.000001 OR COALESCE(p.bf, 0) <> 0"
                             " OR ABS(COALESCE(p.rq, 0)) > 0.000001 OR COALESCE(p.rf, 0) <> 0"
                             " OR ABS(COALESCE(l.lq, 0)) > 0.000001 OR COALESCE(l.lf, 0) <> 0"
                             " OR ABS(%1) > 0.000001) ORDER BY g.F_spid")
                  .arg(endQty);
    return q;
}

// Stacks with UNION ALL the audited kind 1 and -1 purchase lines and the retail lines of one goods
// in the range; the column names come from the first SELECT. The retail half takes its supplier
// from the left-joined stock row, so a line without a stock row shows a null supplier. ORDER BY 1,
// 2 sorts both halves together by date and then by document number.
PickQuery WSP_vbkBuylsStorelx(const QString &start, const QString &end, qint64 goods)
{
    PickQuery q;
    q.text = QStringLiteral(
        "SELECT s.F_date AS F_date, s.F_proofno AS f_proofno, m.F_spid AS F_spid, g.F_goodsname AS F_GoodsName,"
        " g.f_goodstyle AS F_Goodstyle, g.F_goodsunit AS F_GoodsUnit, g.F_goodsarea AS F_GoodsArea, m.F_qty AS F_Qty,"
        " m.F_taxprice AS f_price, m.F_taxmoney AS F_Money, s.f_ksid AS f_ksid, s.F_operator AS f_operator,"
        " s.F_staff AS f_staff, c.F_clientname AS F_ClientName"
        " FROM proofs s JOIN proofm m ON m.f_proofno = s.F_proofno LEFT JOIN goods g ON g.F_spid = m.F_spid"
        " LEFT JOIN client c ON c.F_ksid = s.f_ksid"
        " WHERE s.F_date >= ? AND s.F_date <= ? AND s.f_checkflag = 1 AND s.f_proofflag IN (1, -1) AND m.F_spid = ?"
        " UNION ALL"
        " SELECT s.F_date, s.F_proofno, m.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsunit, g.F_goodsarea,"
        " m.F_qty, m.F_price, m.F_money, p.F_ksid, s.F_operator, s.F_staff, c.F_clientname"
        " FROM lsproofs s JOIN lsproofm m ON m.f_proofno = s.F_proofno LEFT JOIN goods g ON g.F_spid = m.F_spid"
        " LEFT JOIN singprof p ON p.F_id = m.F_kcid LEFT JOIN client c ON c.F_ksid = p.F_ksid"
        " WHERE s.F_date >= ? AND s.F_date <= ? AND m.F_spid = ?"
        " ORDER BY 1, 2");
    // Each half has its own start, end and goods placeholders, so the three values appear twice.
    q.values << start << end << goods << start << end << goods;
    return q;
}

} // namespace PurchaseSalesStock
