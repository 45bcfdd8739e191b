#include "reports/core/categorysales.h"

#include "reports/core/reportsql.h"

namespace CategorySales {

namespace {

// A number as text the same on both engines: whole numbers without ".0", others to the fen.
QString numberText(const QString &expr)
{
    const QString fen = QStringLiteral("ROUND((%1) * 100) / 100").arg(expr);
    return QStringLiteral("CASE WHEN %1 = CAST(%1 AS BIGINT) THEN CAST(CAST(%1 AS BIGINT) AS TEXT)"
                          " ELSE CAST(%1 AS TEXT) END")
        .arg(fen);
}

} // namespace

PickQuery summary(const Filter &f)
{
    // The range's lines are summed per goods and stock row first; the goods and stock rows
    // then meet those sums only. Inner joins: a line without its head, goods or stock row does
    // not count.
    PickQuery q;
    q.text = QStringLiteral("SELECT CAST(l.spid AS TEXT) AS F_spid, g.F_goodsname AS F_goodsname,"
                            " g.f_goodstyle AS F_goodstyle, g.F_goodsunit AS F_goodsunit, g.F_goodsarea AS F_goodsarea,"
                            " SUM(l.qty) AS qty, CAST(SUM(l.fen) AS DOUBLE PRECISION) / 100 AS money, %1 AS cb,"
                            " CAST(SUM(l.fen - CAST(ROUND(l.qty * f.F_price * 100) AS BIGINT)) AS DOUBLE PRECISION) / 100"
                            " AS ml, %2 AS kc, %3 AS kcje FROM ("
                            "SELECT m.F_spid AS spid, m.F_kcid AS kcid, SUM(m.F_qty) AS qty,"
                            " SUM(CAST(ROUND(m.F_money * 100) AS BIGINT)) AS fen"
                            " FROM lsproofs s JOIN lsproofm m ON m.f_proofno = s.F_proofno"
                            " WHERE s.F_date >= ? AND s.F_date <= ? GROUP BY m.F_spid, m.F_kcid"
                            ") l JOIN goods g ON g.F_spid = l.spid JOIN singprof f ON f.F_id = l.kcid WHERE 1 = 1")
                 .arg(ReportSql::fenSum(QStringLiteral("l.qty * f.F_price")), numberText(QStringLiteral("g.F_qty")),
                      numberText(QStringLiteral("g.F_qty * g.f_buyprice")));
    q.values << f.start << f.end;
    if (!f.topCategory.trimmed().isEmpty()) {
        q.text += QStringLiteral(" AND SUBSTR(g.F_goodsno, 1, 2) = ?");
        q.values << f.topCategory.trimmed();
    }
    if (!f.subCategory.trimmed().isEmpty()) {
        q.text += QStringLiteral(" AND g.F_goodsno = ?");
        q.values << f.subCategory.trimmed();
    }
    if (!f.supplier.trimmed().isEmpty()) {
        bool whole = false;
        const qint64 id = f.supplier.trimmed().toLongLong(&whole);
        if (whole) {
            q.text += QStringLiteral(" AND f.F_ksid = ?");
            q.values << id;
        } else {
            q.text += QStringLiteral(" AND 1 = 0");
        }
    }
    q.text += QStringLiteral(" GROUP BY l.spid, g.F_goodsname, g.f_goodstyle, g.F_goodsunit, g.F_goodsarea, g.F_qty,"
                             " g.f_buyprice ORDER BY l.spid");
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
