#include "reports/core/retailsalesqueries.h"

#include "platform/core/dialect.h"
#include "reports/core/reportsql.h"

using ReportSql::fenSum;

namespace RetailSalesQueries {

namespace {

// The ticket heads of the range and their lines.
const QString kTicketLines = QStringLiteral(" FROM lsproofs s JOIN lsproofm m ON m.f_proofno = s.F_proofno");
// The line's stock row: its cost price, quantity, location and supplier.
const QString kStockRow = QStringLiteral(" LEFT JOIN singprof p ON p.F_id = m.F_kcid");

const QString kRange = QStringLiteral(" WHERE s.F_date >= ? AND s.F_date <= ?");

// Lines whose stock row's supplier is flagged 1 count only when asked for. SQLite lists the few
// stock rows of flagged suppliers once and checks each line against that list; PostgreSQL, given
// the list, scans every ticket line to apply it, while as an anti-join it reads just the range's
// lines through their index.
QString notFlagged(const QSqlDatabase &db)
{
    if (Dialect(db).isSQLite())
        return QStringLiteral(" AND COALESCE(m.F_kcid, 0) NOT IN (SELECT fp.F_id FROM singprof fp"
                              " JOIN client fc ON fc.F_ksid = fp.F_ksid WHERE fc.f_flag = 1)");
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM singprof fp JOIN client fc ON fc.F_ksid = fp.F_ksid"
                          " WHERE fc.f_flag = 1 AND fp.F_id = COALESCE(m.F_kcid, 0))");
}

// Only one goods in many carries a promotion flag: the lines of the range are first checked
// against the list of flagged goods, so only their lines look up their goods and stock rows. The
// unary plus keeps SQLite reading the lines by ticket rather than through the goods index, which
// is slower than the whole year for a month.
const QString kPromotionGoods =
    QStringLiteral(" AND +m.F_spid IN (SELECT pg.F_spid FROM goods pg WHERE pg.spbz <> '') AND g.spbz <> ''");

// Statement text and values grow together, so a condition never loses its value.
struct Builder {
    PickQuery q;
    explicit Builder(const QString &text) { q.text = text; }
    Builder &add(const QString &text) { q.text += text; return *this; }
    Builder &add(const QString &text, const QVariant &value)
    {
        q.text += text;
        q.values << value;
        return *this;
    }
    Builder &range(const Filter &f)
    {
        add(kRange);
        bind(f.start);
        return bind(f.end);
    }
    Builder &bind(const QVariant &value)
    {
        q.values << value;
        return *this;
    }
};

std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The conditions that the salesperson, cashier and flag controls add, in the windows' order.
void addPeopleAndFlag(Builder &b, const Filter &f, const QSqlDatabase &db)
{
    if (!f.salesperson.trimmed().isEmpty())
        b.add(QStringLiteral(" AND s.F_staff = ?"), f.salesperson.trimmed());
    if (!f.cashier.trimmed().isEmpty())
        b.add(QStringLiteral(" AND s.F_operator = ?"), f.cashier.trimmed());
    if (!f.includeFlagged)
        b.add(notFlagged(db));
}

void addFlagPrefix(Builder &b, const Filter &f, const QSqlDatabase &db)
{
    const QString prefix = f.flagPrefix.trimmed();
    if (prefix.isEmpty())
        return;
    QString pattern = prefix;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    pattern.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    b.add(QStringLiteral(" AND g.spbz ") + Dialect(db).likeCi() + QStringLiteral(" ? ESCAPE '\\'"),
          pattern + QLatin1Char('%'));
}

} // namespace

std::optional<qint64> goodsIdOf(const QString &goodsText)
{
    const QString t = goodsText.trimmed();
    const qsizetype close = t.indexOf(u']');
    if (t.startsWith(u'[') && close > 0)
        return wholeNumber(t.mid(1, close - 1));
    return wholeNumber(t);
}

PickQuery goodsSummary(const Filter &f, const QSqlDatabase &db)
{
    // One row per goods, price, cost price, batch and stock quantity; its cost is the cost price
    // times the row's quantity, rounded to the fen once. Amounts are summed as whole fen held in
    // floating point: exact below 2^53 fen, and on PostgreSQL far cheaper to group than integers,
    // whose sums it keeps as numeric.
    const auto lineConditions = [&f](Builder &b) {
        b.range(f);
        if (!f.salesperson.trimmed().isEmpty())
            b.add(QStringLiteral(" AND s.F_staff = ?"), f.salesperson.trimmed());
        if (!f.goods.trimmed().isEmpty()) {
            if (const auto id = goodsIdOf(f.goods))
                b.add(QStringLiteral(" AND m.F_spid = ?"), *id);
            else
                b.add(QStringLiteral(" AND 1 = 0"));
        }
    };
    const auto supplierCondition = [&f](Builder &b, const QString &glue) {
        if (f.supplier.trimmed().isEmpty())
            return;
        if (const auto id = wholeNumber(f.supplier))
            b.add(glue + QStringLiteral(" p.F_ksid = ?"), *id);
        else
            b.add(glue + QStringLiteral(" 1 = 0"));
    };

    // The groups are summed by ids and figures alone; the goods, one row per id, join them last,
    // so neither the grouping nor the sort carries their texts. The totals ride on every row:
    // the grid reads its rows as it scrolls.
    const Dialect dialect(db);
    const auto groups = [&dialect](const char *spid, const char *price, const char *batch, const char *qty,
                                   const QString &fen) {
        const QString cost = dialect.fenRound(QStringLiteral("p.F_price * SUM(%1)").arg(QLatin1String(qty)));
        return QStringLiteral("SELECT %1 AS spid, %2 AS price, p.F_price AS cbj, %3 AS batch, p.F_qty AS kcqty,"
                              " SUM(%4) AS qty, SUM(%5) AS fen, %6 AS cbfen,"
                              " CAST(SUM(SUM(%5)) OVER () AS BIGINT) AS money_total_fen,"
                              " CAST(SUM(%6) OVER () AS BIGINT) AS cost_total_fen")
            .arg(QLatin1String(spid), QLatin1String(price), QLatin1String(batch), QLatin1String(qty), fen, cost);
    };
    Builder b(QStringLiteral("SELECT k.spid AS F_spid, g.F_goodsname AS pm, g.f_goodstyle AS gg,"
                             " g.F_goodsunit AS dw, g.F_goodsarea AS cd, k.qty AS F_qty, k.price AS f_price,"
                             " CAST(k.fen AS DOUBLE PRECISION) / 100 AS F_money, k.cbj AS cbj,"
                             " k.batch AS F_goodsproofno, CAST(k.cbfen AS DOUBLE PRECISION) / 100 AS cbje,"
                             " k.kcqty AS f_kcqty, k.money_total_fen AS money_total_fen,"
                             " k.cost_total_fen AS cost_total_fen FROM ("));
    if (dialect.isSQLite()) {
        // SQLite groups by sorting: a year's lines are summed per goods, stock row, price and
        // batch on their own columns first, and only those sums meet the stock rows.
        b.add(groups("l.spid", "l.price", "l.batch", "l.qty", QStringLiteral("l.fen")));
        b.add(QStringLiteral(" FROM (SELECT m.F_spid AS spid, m.F_kcid AS kcid, m.F_price AS price,"
                             " m.F_goodsproofno AS batch, SUM(m.F_qty) AS qty, SUM(%1) AS fen")
                  .arg(dialect.fenRound(QStringLiteral("m.F_money")))
              + kTicketLines);
        lineConditions(b);
        if (!f.includeFlagged)
            b.add(notFlagged(db));
        b.add(QStringLiteral(" GROUP BY m.F_spid, m.F_kcid, m.F_price, m.F_goodsproofno) l"
                             " LEFT JOIN singprof p ON p.F_id = l.kcid"));
        supplierCondition(b, QStringLiteral(" WHERE"));
        b.add(QStringLiteral(" GROUP BY l.spid, l.price, p.F_price, l.batch, p.F_qty"));
    } else {
        // PostgreSQL groups by hashing: the lines meet their stock rows at once, in one grouping.
        b.add(groups("m.F_spid", "m.F_price", "m.F_goodsproofno", "m.F_qty", dialect.fenRound(QStringLiteral("m.F_money"))));
        b.add(kTicketLines + QStringLiteral(" LEFT JOIN singprof p ON p.F_id = m.F_kcid"));
        lineConditions(b);
        if (!f.includeFlagged)
            b.add(QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM client fc WHERE fc.F_ksid = p.F_ksid AND fc.f_flag = 1)"));
        supplierCondition(b, QStringLiteral(" AND"));
        b.add(QStringLiteral(" GROUP BY m.F_spid, m.F_price, p.F_price, m.F_goodsproofno, p.F_qty"));
    }
    b.add(QStringLiteral(") k LEFT JOIN goods g ON g.F_spid = k.spid ORDER BY k.spid, k.price, k.cbj, k.batch"));
    return b.q;
}

PickQuery goodsLines(const Filter &f, qint64 goodsId)
{
    Builder b(QStringLiteral("SELECT m.f_proofno AS F_ProofNo, s.F_date AS F_Date, s.f_time AS F_Time,"
                             " m.F_qty AS F_Qty, m.F_price AS F_Price, m.F_money AS F_Money,"
                             " m.F_goodsproofno AS F_GoodsProofNo, m.F_enddate AS F_EndDate,"
                             " s.F_staff AS f_staff, s.F_operator AS F_Operator, s.f_workname AS F_WorkName,"
                             " p.F_storeloc AS F_StoreLoc")
              + kTicketLines + kStockRow);
    b.range(f);
    b.add(QStringLiteral(" AND m.F_spid = ? ORDER BY m.F_index, s.F_date, s.f_time, m.f_proofno"), goodsId);
    return b.q;
}

PickQuery salespersonSummary(const Filter &f, const QSqlDatabase &db)
{
    Builder b(QStringLiteral("SELECT m.F_department AS F_department, %1 AS f_money")
                  .arg(fenSum(QStringLiteral("m.F_money"), db))
              + kTicketLines);
    b.range(f);
    if (!f.includeFlagged)
        b.add(notFlagged(db));
    b.add(QStringLiteral(" GROUP BY m.F_department ORDER BY m.F_department"));
    return b.q;
}

PickQuery salespersonTickets(const Filter &f, const QString &department, const QSqlDatabase &db)
{
    if (f.includeFlagged) {
        Builder b(QStringLiteral("SELECT s.F_date AS F_Date, s.f_time AS F_Time, s.F_proofno AS F_proofNo,"
                                 " s.cardno AS cardno, m.F_money AS F_Money, s.f_paystyle AS F_PayStyle,"
                                 " s.f_workname AS F_WorkName, s.F_operator AS F_Operator")
                  + kTicketLines);
        b.range(f);
        b.add(QStringLiteral(" AND TRIM(m.F_department) = ? ORDER BY s.F_date, s.f_time, s.F_proofno, m.F_index"),
              department.trimmed());
        return b.q;
    }
    Builder b(QStringLiteral("SELECT s.F_date AS F_Date, s.f_time AS F_Time, s.F_proofno AS F_proofNo,"
                             " s.cardno AS cardno, %1 AS F_Money, s.f_paystyle AS F_PayStyle,"
                             " s.f_workname AS F_WorkName, s.F_operator AS F_Operator")
                  .arg(fenSum(QStringLiteral("m.F_money"), db))
              + kTicketLines);
    b.range(f);
    b.add(QStringLiteral(" AND TRIM(m.F_department) = ?"), department.trimmed());
    b.add(notFlagged(db));
    b.add(QStringLiteral(" GROUP BY s.F_proofno, s.F_date, s.f_time, s.cardno, s.f_paystyle, s.f_workname,"
                         " s.F_operator ORDER BY s.F_date, s.f_time, s.F_proofno"));
    return b.q;
}

PickQuery cashierSummary(const Filter &f)
{
    // 诊费 is the doctors' fee of the tickets (f_zf); F_profit holds the points a return took back.
    Builder b(QStringLiteral("SELECT s.F_operator AS F_operator, s.f_paystyle AS F_paystyle, %1 AS f_money,"
                             " %2 AS f_gathermoney, %3 AS f_profit, COUNT(s.F_proofno) AS xscs FROM lsproofs s")
                  .arg(fenSum(QStringLiteral("s.F_money")), fenSum(QStringLiteral("s.F_gathermoney")),
                       fenSum(QStringLiteral("s.f_zf"))));
    b.range(f);
    if (!f.cashier.trimmed().isEmpty())
        b.add(QStringLiteral(" AND s.F_operator = ?"), f.cashier.trimmed());
    b.add(QStringLiteral(" GROUP BY s.F_operator, s.f_paystyle ORDER BY s.F_operator, s.f_paystyle"));
    return b.q;
}

PickQuery cashierTickets(const Filter &f, const QString &cashier, const QString &payStyle)
{
    Builder b(QStringLiteral("SELECT s.F_date AS F_Date, s.f_time AS F_Time, s.F_proofno AS F_proofNo,"
                             " s.cardno AS cardno, s.F_money AS F_Money, s.F_gathermoney AS F_GatherMoney,"
                             " s.f_paystyle AS F_PayStyle, s.F_staff AS F_Staff, s.f_workname AS F_WorkName"
                             " FROM lsproofs s"));
    b.range(f);
    b.add(QStringLiteral(" AND s.F_operator = ?"), cashier);
    b.add(QStringLiteral(" AND TRIM(s.f_paystyle) = ? ORDER BY s.F_date, s.f_time, s.F_proofno"), payStyle.trimmed());
    return b.q;
}

PickQuery promotionSummary(const Filter &f, const QSqlDatabase &db)
{
    Builder b(QStringLiteral("SELECT m.F_spid AS F_spid, g.F_goodsname AS F_GoodsName, g.f_goodstyle AS F_Goodstyle,"
                             " g.spbz AS spbz, g.F_goodsunit AS F_GoodsUnit, SUM(m.F_qty) AS xssl, %1 AS xsje,"
                             " %2 AS cbje, g.F_goodsarea AS cd")
                  .arg(fenSum(QStringLiteral("m.F_money"), db), fenSum(QStringLiteral("m.F_qty * p.F_price"), db))
              + kTicketLines + QStringLiteral(" JOIN goods g ON g.F_spid = m.F_spid") + kStockRow);
    b.range(f);
    b.add(kPromotionGoods);
    addPeopleAndFlag(b, f, db);
    addFlagPrefix(b, f, db);
    b.add(QStringLiteral(" GROUP BY m.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsarea, g.F_goodsunit, g.spbz"
                         " ORDER BY g.spbz, m.F_spid"));
    return b.q;
}

PickQuery promotionLines(const Filter &f, qint64 goodsId, const QSqlDatabase &db)
{
    Builder b(QStringLiteral("SELECT s.F_date AS F_Date, s.f_time AS F_Time, s.F_operator AS F_Operator,"
                             " s.F_staff AS F_Staff, m.F_qty AS F_Qty, m.F_money AS F_Money, m.F_price AS F_Price,"
                             " m.F_goodsproofno AS F_GoodsProofNo, m.f_proofno AS F_ProofNo")
              + kTicketLines + QStringLiteral(" JOIN goods g ON g.F_spid = m.F_spid") + kStockRow);
    b.range(f);
    b.add(kPromotionGoods);
    addPeopleAndFlag(b, f, db);
    addFlagPrefix(b, f, db);
    if (f.flagPrefix.trimmed().isEmpty())
        b.add(QStringLiteral(" AND m.F_spid = ?"), goodsId);
    b.add(QStringLiteral(" ORDER BY s.F_date, s.f_time, m.f_proofno, m.F_index"));
    return b.q;
}

DbResult salespersonNames(QStringList *names, const QSqlDatabase &db)
{
    return ReportSql::readTexts(
        QStringLiteral("SELECT f_staffname FROM staff WHERE LENGTH(F_staffno) > 2 ORDER BY F_staffno"), names, db);
}

DbResult userNames(QStringList *names, const QSqlDatabase &db)
{
    return ReportSql::readTexts(QStringLiteral("SELECT usrnam FROM users ORDER BY users"), names, db);
}

} // namespace RetailSalesQueries
