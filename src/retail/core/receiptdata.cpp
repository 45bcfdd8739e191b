#include "retail/core/receiptdata.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The salesperson is joined once by name, so every line prints, and only once, whether the
// name matches no staff row or several.
const char *const kReceiptSql =
    "SELECT s.F_proofno, s.F_date, s.f_time, s.F_staff, s.F_money, s.F_operator, s.f_workname, s.cardno, "
    "s.f_paystyle, s.F_gathermoney, s.F_backmoney, s.medno, s.f_dj, s.f_fs, s.f_zf, s.f_jgf, s.F_ys, s.F_hzxm, "
    "m.F_index, m.F_spid, m.pm, m.gg, m.dw, m.cd, m.F_qty, m.F_price, m.F_money AS linemoney, "
    "m.F_goodsproofno, m.F_enddate, m.F_department, m.f_flag, "
    "h.name AS hyname, h.xfje AS hyjf, st.F_staffno, "
    "(SELECT MIN(F_Name) FROM Organize) AS company "
    "FROM lsproofs s "
    "LEFT JOIN vlsproofm m ON s.F_proofno = m.f_proofno "
    "LEFT JOIN hyzl h ON s.cardno = h.cardno "
    "LEFT JOIN (SELECT f_staffname, MIN(F_staffno) AS F_staffno FROM staff GROUP BY f_staffname) st "
    "ON s.F_staff = st.f_staffname "
    "WHERE s.F_proofno = ? ORDER BY m.F_index";

} // namespace

DbResult ReadRetailReceipt(const QString &proofNo, RetailReceipt *out)
{
    *out = RetailReceipt();
    const QString no = proofNo.trimmed();
    QSqlQuery flagged;
    flagged.prepare(QStringLiteral("SELECT 1 FROM vlsproofm WHERE f_proofno = ? AND f_flag = 1"));
    flagged.addBindValue(no);
    if (!flagged.exec())
        return DbResult::failure(flagged.lastError());
    out->hasFlaggedLine = flagged.next();

    QSqlQuery q;
    if (!q.prepare(QString::fromUtf8(kReceiptSql)))
        return DbResult::failure(q.lastError());
    q.addBindValue(no);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    out->rows = ReportData::fromQuery(q);
    return DbResult::success();
}
