#include "stock/core/purchaseplans.h"

namespace PurchasePlans {

DbResult importable(QList<Head> *out, const QSqlDatabase &db)
{
    return PurchaseRows::read<Head>(
        db,
        QStringLiteral("SELECT p.F_proofno, p.f_spdate, p.f_ksid, c.F_clientname, p.F_staff, p.F_operator, "
                       "p.F_allmoney, p.F_SPMan FROM buyjhsps p LEFT JOIN client c ON c.F_ksid = p.f_ksid "
                       "WHERE p.f_checkflag = 1 AND COALESCE(p.F_bz, 0) <> 1 ORDER BY p.F_proofno"),
        {}, out, [](const QSqlQuery &q, Head *h) {
            PurchaseRows::readHead(q, h);
            h->approver = q.value(7).toString();
        });
}

DbResult lines(const QString &number, QList<Line> *out, const QSqlDatabase &db)
{
    return PurchaseRows::read<Line>(
        db,
        QStringLiteral("SELECT m.F_index, m.F_spid, g.F_goodsname, g.F_goodstyle, g.F_goodsarea, g.F_goodsunit, "
                       "m.F_qty, m.F_taxprice, m.F_taxmoney, m.F_remark, g.f_fileno "
                       "FROM buyjhspm m LEFT JOIN goods g ON g.F_spid = m.F_spid WHERE m.f_proofno = ? "
                       "ORDER BY m.F_index"),
        {number.trimmed()}, out, [](const QSqlQuery &q, Line *l) {
            PurchaseRows::readLine(q, l);
            l->approvalNo = q.value(10).toString();
        });
}

} // namespace PurchasePlans
