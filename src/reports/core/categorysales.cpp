#include "reports/core/categorysales.h"

#include "platform/core/dialect.h"
#include "reports/core/reportsql.h"

namespace CategorySales {

namespace {

// A number as text the same on both engines: whole numbers without ".0", others to the fen.
QString numberText(const Dialect &dialect, const QString &expr)
{
    const QString fen = dialect.atFen(expr);
    return QStringLiteral("CASE WHEN %1 = CAST(%1 AS BIGINT) THEN CAST(CAST(%1 AS BIGINT) AS TEXT)"
                          " ELSE CAST(%1 AS TEXT) END")
        .arg(fen);
}

} // namespace

PickQuery summary(const Filter &f, const QSqlDatabase &db)
{
    const Dialect dialect(db);
    // The range's lines are summed per goods and stock row first; those sums meet their stock
    // rows (cost, supplier) and are summed per goods; only then do the goods join, one row per
    // id, so neither grouping carries their texts. Inner joins: a line without its head, goods or
    // stock row does not count.
    PickQuery q;
    q.text = QStringLiteral("SELECT CAST(k.spid AS TEXT) AS F_spid, g.F_goodsname AS F_goodsname,"
                            " g.f_goodstyle AS F_goodstyle, g.F_goodsunit AS F_goodsunit, g.F_goodsarea AS F_goodsarea,"
                            " k.qty AS qty, CAST(k.fen AS DOUBLE PRECISION) / 100 AS money,"
                            " CAST(k.cbfen AS DOUBLE PRECISION) / 100 AS cb,"
                            " CAST(k.mlfen AS DOUBLE PRECISION) / 100 AS ml, %1 AS kc, %2 AS kcje,"
                            // The grid reads its rows as it scrolls, so the footer's sums come with them.
                            " SUM(k.qty) OVER () AS qty_total,"
                            " CAST(SUM(k.fen) OVER () AS DOUBLE PRECISION) / 100 AS money_total,"
                            " CAST(SUM(k.cbfen) OVER () AS DOUBLE PRECISION) / 100 AS cb_total,"
                            " CAST(SUM(k.mlfen) OVER () AS DOUBLE PRECISION) / 100 AS ml_total FROM ("
                            "SELECT l.spid AS spid, SUM(l.qty) AS qty, SUM(l.fen) AS fen,"
                            " SUM(%3) AS cbfen, SUM(l.fen - %3) AS mlfen FROM ("
                            "SELECT m.F_spid AS spid, m.F_kcid AS kcid, SUM(m.F_qty) AS qty, SUM(%4) AS fen"
                            " FROM lsproofs s JOIN lsproofm m ON m.f_proofno = s.F_proofno"
                            " WHERE s.F_date >= ? AND s.F_date <= ? GROUP BY m.F_spid, m.F_kcid"
                            ") l JOIN singprof f ON f.F_id = l.kcid")
                 .arg(numberText(dialect, QStringLiteral("g.F_qty")),
                      numberText(dialect, QStringLiteral("g.F_qty * g.f_buyprice")),
                      dialect.wholeFen(QStringLiteral("l.qty * f.F_price")),
                      dialect.wholeFen(QStringLiteral("m.F_money")));
    q.values << f.start << f.end;
    if (!f.supplier.trimmed().isEmpty()) {
        bool whole = false;
        const qint64 id = f.supplier.trimmed().toLongLong(&whole);
        if (whole) {
            q.text += QStringLiteral(" WHERE f.F_ksid = ?");
            q.values << id;
        } else {
            q.text += QStringLiteral(" WHERE 1 = 0");
        }
    }
    q.text += QStringLiteral(" GROUP BY l.spid) k JOIN goods g ON g.F_spid = k.spid WHERE 1 = 1");
    if (!f.topCategory.trimmed().isEmpty()) {
        q.text += QStringLiteral(" AND SUBSTR(g.F_goodsno, 1, 2) = ?");
        q.values << f.topCategory.trimmed();
    }
    if (!f.subCategory.trimmed().isEmpty()) {
        q.text += QStringLiteral(" AND g.F_goodsno = ?");
        q.values << f.subCategory.trimmed();
    }
    q.text += QStringLiteral(" ORDER BY k.spid");
    return q;
}

DbResult topCategories(QStringList *codes, const QSqlDatabase &db)
{
    return ReportSql::readTexts(QStringLiteral("SELECT F_goodsno FROM goods WHERE bz = 1 ORDER BY F_goodsno"), codes, db);
}

DbResult subCategories(QStringList *codes, const QSqlDatabase &db)
{
    return ReportSql::readTexts(QStringLiteral("SELECT F_goodsno FROM goods WHERE bz = 2 ORDER BY F_goodsno"), codes, db);
}

} // namespace CategorySales
