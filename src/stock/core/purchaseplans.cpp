#include "stock/core/purchaseplans.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PurchasePlans {

DbResult importable(QList<Head> *out, const QSqlDatabase &db)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT p.F_proofno, p.f_spdate, p.f_ksid, c.F_clientname, p.F_staff, p.F_allmoney, "
                               "p.F_operator, p.F_SPMan FROM buyjhsps p LEFT JOIN client c ON c.F_ksid = p.f_ksid "
                               "WHERE p.f_checkflag = 1 AND COALESCE(p.F_bz, 0) <> 1 ORDER BY p.F_proofno")))
        return DbResult::failure(q.lastError());
    while (q.next()) {
        Head h;
        h.number = q.value(0).toString().trimmed();
        h.approvalDate = q.value(1).toString();
        h.supplierId = q.value(2).toLongLong();
        h.supplierName = q.value(3).toString().trimmed();
        h.buyer = q.value(4).toString().trimmed();
        h.total = q.value(5).toDouble();
        h.maker = q.value(6).toString();
        h.approver = q.value(7).toString();
        out->append(h);
    }
    return DbResult::success();
}

DbResult lines(const QString &number, QList<Line> *out, const QSqlDatabase &db)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT m.F_index, m.F_spid, g.F_goodsname, g.F_goodstyle, g.F_goodsunit, m.F_qty, "
                             "m.F_taxprice, m.F_taxmoney, g.F_goodsarea, g.f_fileno, m.F_remark "
                             "FROM buyjhspm m LEFT JOIN goods g ON g.F_spid = m.F_spid WHERE m.f_proofno = ? "
                             "ORDER BY m.F_index"));
    q.addBindValue(number.trimmed());
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next()) {
        Line l;
        l.index = q.value(0).toInt();
        l.goodsId = q.value(1).toLongLong();
        l.name = q.value(2).toString();
        l.spec = q.value(3).toString();
        l.unit = q.value(4).toString();
        l.qty = q.value(5).toDouble();
        l.price = q.value(6).toDouble();
        l.amount = q.value(7).toDouble();
        l.origin = q.value(8).toString();
        l.approvalNo = q.value(9).toString();
        l.remark = q.value(10).toString();
        out->append(l);
    }
    return DbResult::success();
}

} // namespace PurchasePlans
