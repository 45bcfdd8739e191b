/*
 * Builds the purchase-report statements as PickQuery text plus bound values. Shared fragments fix
 * the document-and-line join, the audited date range and the flagged-supplier exclusion. The two
 * summaries aggregate per supplier or per goods in an inner derived table, take amounts in fen
 * through ReportSql::fenTotal, and only afterwards join names and divide by 100. The list
 * statements read documents and lines with no audit or kind filter. supplierReport signs returns
 * and adds a retail value through the Dialect.
 */
#include "reports/core/purchasereports.h"

#include "platform/core/dialect.h"
#include "reports/core/reportsql.h"

namespace PurchaseReports {

namespace {

// An inner join, so a document without lines appears in none of the statements that use this.
const QString kDocumentLines =
    QStringLiteral(" FROM proofs s JOIN proofm m ON m.f_proofno = s.F_proofno");

// Both ends are inclusive. It holds the first two placeholders, so start and end must be bound
// before any other value.
const QString kAuditedInRange =
    QStringLiteral(" WHERE s.F_date >= ? AND s.F_date <= ? AND s.f_checkflag = 1");

// Flagged suppliers are few: their ids are listed once instead of a lookup per document.
const QString kNotFlagged =
    QStringLiteral(" AND COALESCE(s.f_ksid, 0) NOT IN (SELECT fc.F_ksid FROM client fc WHERE fc.f_flag = 1)");

// `kinds` is a literal SQL list pasted into the text, not bound; every call here passes a
// constant. Amounts of other kinds become 0, so one pass over the lines yields a separate sum for
// each kind.
QString amountOf(const QString &kinds)
{
    return QStringLiteral("CASE WHEN s.f_proofflag IN (%1) THEN m.F_taxmoney ELSE 0 END").arg(kinds);
}

QString qtyOf(int kind)
{
    return QStringLiteral("CASE WHEN s.f_proofflag = %1 THEN m.F_qty ELSE 0 END").arg(kind);
}

} // namespace

// Surrounding spaces are ignored: " 12 " gives 12. Empty text, "3.5" or "12a" give nothing.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

PickQuery WSP_vbkbuyjh(const QString &start, const QString &end, qint64 supplier, int flag)
{
    // Summed per supplier first; only the sums meet the partners' names.
    PickQuery q;
    // f_hj is computed from the fen totals before dividing, so it stays exact. For example, 10000
    // - 2500 + 300 fen is 7800 fen, shown as 78.
    q.text = QStringLiteral("SELECT t.ksid AS f_ksid, c.F_clientname AS f_clientname,"
                            " CAST(t.jh AS DOUBLE PRECISION) / 100 AS F_jhje,"
                            " CAST(t.jt AS DOUBLE PRECISION) / 100 AS F_jtje,"
                            " CAST(t.jb AS DOUBLE PRECISION) / 100 AS F_jbje,"
                            " CAST(t.jh - t.jt + t.jb AS DOUBLE PRECISION) / 100 AS f_hj FROM ("
                            "SELECT s.f_ksid AS ksid,"
                            " %1 AS jh, %2 AS jt, %3 AS jb")
                 .arg(ReportSql::fenTotal(amountOf(QStringLiteral("1"))), ReportSql::fenTotal(amountOf(QStringLiteral("-1"))),
                      ReportSql::fenTotal(amountOf(QStringLiteral("7"))))
             + kDocumentLines + kAuditedInRange + QStringLiteral(" AND s.f_proofflag IN (1, -1, 7)");
    // These fill the two range placeholders; a supplier value, when one is added, follows them.
    q.values << start << end;
    ReportSql::whenSet(q, QStringLiteral(" AND s.f_ksid = ?"), supplier);
    // The exclusion binds nothing, so the value order is the same whichever flag is passed.
    if (flag == 0)
        q.text += kNotFlagged;
    // Grouping happens before the client join, so each supplier is one row even without a client
    // row; its name is then null.
    q.text += QStringLiteral(" GROUP BY s.f_ksid) t LEFT JOIN client c ON c.F_ksid = t.ksid ORDER BY t.ksid");
    return q;
}

PickQuery WSP_QueryBuyGoods(const QString &start, const QString &end, qint64 goods, int flag)
{
    PickQuery q;
    // Quantities are summed as stored and amounts through fen. Returns come out positive because
    // kind -1 lines contribute their stored figures.
    q.text = QStringLiteral("SELECT t.spid AS F_spid, g.F_goodsname AS F_GoodsName, g.f_goodstyle AS f_Goodstyle,"
                            " g.F_goodsunit AS F_GoodsUnit, t.buyqty AS F_BuyQty,"
                            " CAST(t.buyfen AS DOUBLE PRECISION) / 100 AS F_BuyMoney, t.backqty AS F_BuyBackQty,"
                            " CAST(t.backfen AS DOUBLE PRECISION) / 100 AS F_BuyBackMoney, g.F_goodsarea AS F_GoodsArea"
                            " FROM (SELECT m.F_spid AS spid, SUM(%1) AS buyqty,"
                            " %2 AS buyfen, SUM(%3) AS backqty, %4 AS backfen")
                 .arg(qtyOf(1), ReportSql::fenTotal(amountOf(QStringLiteral("1"))), qtyOf(-1),
                      ReportSql::fenTotal(amountOf(QStringLiteral("-1"))))
             + kDocumentLines + kAuditedInRange + QStringLiteral(" AND s.f_proofflag IN (1, -1)");
    q.values << start << end;
    ReportSql::whenSet(q, QStringLiteral(" AND m.F_spid = ?"), goods);
    if (flag == 0)
        q.text += kNotFlagged;
    // Goods are joined after grouping, so an id without a goods row still gets a row, with null
    // name fields.
    q.text += QStringLiteral(" GROUP BY m.F_spid) t LEFT JOIN goods g ON g.F_spid = t.spid ORDER BY t.spid");
    return q;
}

PickQuery supplierDocuments(const QString &start, const QString &end, qint64 supplier)
{
    PickQuery q;
    // Reads proofs alone, with no kind or audit filter. All three values are always bound.
    q.text = QStringLiteral("SELECT F_date AS F_Date, F_proofno AS F_proofNo, F_allmoney AS F_AllMoney,"
                            " F_remark AS F_Remark, F_staff AS F_Staff FROM proofs"
                            " WHERE F_date >= ? AND F_date <= ? AND f_ksid = ? ORDER BY F_date, F_proofno");
    q.values << start << end << supplier;
    return q;
}

PickQuery documentLines(const QString &proofNo)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT g.F_goodsname AS F_GoodsName, g.f_goodstyle AS F_Goodstyle,"
                            " g.F_goodsunit AS F_GoodsUnit, m.F_qty AS F_Qty, m.F_taxprice AS F_TaxPrice,"
                            " m.F_taxmoney AS F_TaxMoney, m.f_goodsproofno AS F_GoodsProofNo,"
                            " m.f_storeloc AS F_StoreLoc, g.F_goodsarea AS F_GoodsArea"
                            " FROM proofm m LEFT JOIN goods g ON g.F_spid = m.F_spid"
                            " WHERE m.f_proofno = ? ORDER BY m.F_index");
    // The number is trimmed before binding, so a padded entry still matches the stored one.
    q.values << proofNo.trimmed();
    return q;
}

// Shows every kind and audit state. The client is left-joined, so a document without a supplier
// row shows a null name.
PickQuery goodsLines(const QString &start, const QString &end, qint64 goods)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT s.F_date AS F_Date, s.F_proofno AS F_proofNo, s.F_staff AS F_Staff,"
                            " c.F_clientname AS F_ClientName, m.F_qty AS F_Qty, m.F_taxprice AS F_TaxPrice,"
                            " m.F_taxmoney AS F_TaxMoney, m.f_goodsproofno AS F_GoodsProofNo,"
                            " m.f_enddate AS F_EndDate")
             + kDocumentLines
             + QStringLiteral(" LEFT JOIN client c ON c.F_ksid = s.f_ksid"
                              " WHERE s.F_date >= ? AND s.F_date <= ? AND m.F_spid = ?"
                              " ORDER BY s.F_date, s.F_proofno, m.F_index");
    q.values << start << end << goods;
    return q;
}

PickQuery supplierReport(const QString &start, const QString &end, std::optional<qint64> supplier,
                         const QSqlDatabase &db)
{
    const Dialect dialect(db);
    // Returns are stored with positive figures; here they count against the supplier.
    const QString sign = QStringLiteral("(CASE WHEN s.f_proofflag = -1 THEN -1 ELSE 1 END)");
    // Kinds 1 and -1 are multiplied by the kind itself, so returns come out negative; price
    // corrections give 0. A return of 2 at retail price 5 and amount 8 gives F_qty -2, f_taxmoney
    // -8, f_lsmoney -10 and lsce -10 - (-8) = -2. A correction of 3 gives lsce -3.
    const QString retail =
        QStringLiteral("(CASE WHEN s.f_proofflag IN (1, -1) THEN s.f_proofflag * m.F_qty * g.f_saleprice2 ELSE 0 END)");
    PickQuery q;
    q.text = QStringLiteral("SELECT s.F_date AS F_Date, m.f_proofno AS f_proofno, m.F_spid AS F_spid,"
                            " g.F_goodsname AS F_goodsname, g.f_goodstyle AS f_goodstyle, g.F_goodsunit AS F_goodsunit,"
                            " g.F_goodsarea AS F_goodsarea, %1 * m.F_qty AS F_qty, m.F_taxprice AS F_taxprice,"
                            " %1 * m.F_taxmoney AS f_taxmoney, g.f_saleprice2 AS F_saleprice2, %2 AS f_lsmoney,"
                            " %3 AS lsce, m.f_goodsproofno AS f_goodsproofno,"
                            " m.f_enddate AS f_enddate")
                 .arg(sign, dialect.atFen(retail),
                      dialect.atFen(retail + QStringLiteral(" - ") + sign + QStringLiteral(" * m.F_taxmoney")))
             + kDocumentLines + QStringLiteral(" LEFT JOIN goods g ON g.F_spid = m.F_spid") + kAuditedInRange
             + QStringLiteral(" AND s.f_proofflag IN (1, -1, 7)");
    q.values << start << end;
    // With no supplier the statement returns nothing rather than every supplier. The values stay
    // in the order start, end, then the id.
    if (supplier) {
        q.text += QStringLiteral(" AND s.f_ksid = ?");
        q.values << *supplier;
    } else {
        q.text += QStringLiteral(" AND 1 = 0");
    }
    q.text += QStringLiteral(" ORDER BY s.F_date, m.f_proofno, m.F_index");
    return q;
}

} // namespace PurchaseReports
