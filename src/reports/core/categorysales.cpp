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
    PickQuery q;
    q.text = QStringLiteral("SELECT CAST(m.F_spid AS TEXT) AS F_spid, g.F_goodsname AS F_goodsname,"
                            " g.f_goodstyle AS F_goodstyle, g.F_goodsunit AS F_goodsunit, g.F_goodsarea AS F_goodsarea,"
                            " SUM(m.F_qty) AS qty, %1 AS money, %2 AS cb,"
                            " CAST(SUM(CAST(ROUND(m.F_money * 100) AS BIGINT) - CAST(ROUND(m.F_qty * f.F_price * 100) AS BIGINT))"
                            " AS DOUBLE PRECISION) / 100 AS ml, %3 AS kc, %4 AS kcje"
                            " FROM lsproofm m JOIN goods g ON m.F_spid = g.F_spid JOIN lsproofs s ON m.f_proofno = s.F_proofno"
                            " JOIN singprof f ON m.F_kcid = f.F_id"
                            " WHERE s.F_date >= ? AND s.F_date <= ?")
                 .arg(ReportSql::fenSum(QStringLiteral("m.F_money")),
                      ReportSql::fenSum(QStringLiteral("m.F_qty * f.F_price")), numberText(QStringLiteral("g.F_qty")),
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
    q.text += QStringLiteral(" GROUP BY m.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsunit, g.F_goodsarea, g.F_qty,"
                             " g.f_buyprice ORDER BY m.F_spid");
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
