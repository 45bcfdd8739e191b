/*
 * Builds the statements behind the stock browsers as query text with its bound values; nothing is
 * run here. The goods list feeds a master grid, a chosen goods id is bound into the stock-row
 * statements, and a stock row's F_id is bound into the ledger statement, so each step's key comes
 * from a row of the one before.
 */
#include "reports/core/stockbrowser.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"


namespace StockBrowser {

PickQuery goodsInStock()
{
    // Only goods whose F_qty is above 0 are listed, so a goods with a total of zero or below never
    // appears; no values are bound.
    return {QStringLiteral("SELECT F_spid AS f_spid, F_goodsname AS F_GoodsName, f_goodstyle AS F_Goodstyle,"
                           " F_goodsunit AS F_GoodsUnit, F_simplename AS F_SimpleName, F_goodsarea AS F_GoodsArea,"
                           " F_qty AS F_Qty, f_fileno AS F_FileNo, f_saleprice2 AS F_SalePrice2, F_hyj AS f_hyj"
                           " FROM goods WHERE F_qty > 0 ORDER BY F_spid"),
            {}};
}

PickQuery stockRows(qint64 goodsId)
{
    return {QStringLiteral("SELECT F_id, F_jrdate AS F_JRdate, F_storeloc AS F_StoreLoc, F_qty, F_price AS F_Price,"
                           " F_goodsproofno AS F_GoodsProofNo, F_enddate AS F_EndDate, F_hjh AS f_hjh, F_ksid,"
                           " F_proofno AS f_proofno, F_remark AS f_remark"
                           " FROM singprof WHERE F_qty <> 0 AND F_spid = ? ORDER BY F_id"),
            {goodsId}};
}

PickQuery allStockRows(qint64 goodsId)
{
    // Both sort keys descend, so a row of quantity 30 comes before one of 0, and rows of equal
    // quantity come newest id first.
    return {QStringLiteral("SELECT p.F_id, p.F_spid, g.F_goodsname AS F_GoodsName, g.f_goodstyle AS F_Goodstyle,"
                           " g.F_goodsunit AS F_GoodsUnit, g.F_goodsarea AS F_GoodsArea, p.F_jrdate AS F_JRdate,"
                           " p.F_storeloc AS F_StoreLoc, p.F_qty, p.F_price AS F_Price, p.F_goodsproofno AS F_GoodsProofNo,"
                           " g.F_MJProofNo AS F_mjph, p.F_enddate AS F_EndDate, p.F_ksid, p.F_proofno AS f_proofno,"
                           " p.F_hjh AS f_hjh, p.F_remark AS f_remark"
                           " FROM singprof p LEFT JOIN goods g ON p.F_spid = g.F_spid WHERE g.F_spid = ?"
                           " ORDER BY p.F_qty DESC, p.F_id DESC"),
            {goodsId}};
}

PickQuery ledger(qint64 stockRowId)
{
    // The CASE keeps a quantity-0 row from dividing: its sl is 0, while F_money 25 over F_qty 5
    // gives sl 5; the LEFT JOIN keeps ledger rows that have no matching client.
    return {QStringLiteral("SELECT a.F_date AS F_Date, a.f_proofno AS F_ProofNo, a.F_storeloc AS F_StoreLoc, a.F_qty,"
                           " CASE WHEN a.F_qty <> 0 THEN a.F_money / a.F_qty ELSE 0 END AS sl, a.F_money,"
                           " a.f_goodsproofno AS F_GoodsProofNo, a.f_enddate, a.F_iostyle AS F_IOStyle, a.F_kcid,"
                           " a.F_ksid, c.F_clientname"
                           " FROM storeacnt a LEFT JOIN client c ON a.F_ksid = c.F_ksid WHERE a.F_kcid = ?"
                           " ORDER BY a.F_date, a.f_proofno"),
            {stockRowId}};
}

} // namespace StockBrowser
