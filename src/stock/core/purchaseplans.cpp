/*
 * Lists importable purchase plans and their lines through the shared PurchaseRows readers, adding
 * each plan's approver and each line's approval number.
 */
#include "stock/core/purchaseplans.h"

namespace PurchasePlans {

DbResult importable(QList<Head> *out, const QSqlDatabase &db)
{
    // The approver is read from column 7; a null F_bz counts as 0, so plans without an F_bz are
    // listed.
    return PurchaseRows::heads<Head>(db, QStringLiteral("buyjhsps"), QStringLiteral("f_spdate"),
                                     QStringLiteral("p.F_SPMan"),
                                     QStringLiteral("p.f_checkflag = 1 AND COALESCE(p.F_bz, 0) <> 1"), out,
                                     [](const QSqlQuery &q, Head *h) { h->approver = q.value(7).toString(); });
}

DbResult lines(const QString &number, QList<Line> *out, const QSqlDatabase &db)
{
    return PurchaseRows::lines<Line>(db, QStringLiteral("buyjhspm"), QStringLiteral("g.f_fileno"), number, out,
                                     [](const QSqlQuery &q, Line *l) { l->approvalNo = q.value(10).toString(); });
}

} // namespace PurchasePlans
