#include "retail/receipt.h"

#include "app/pdy.h"
#include "app/core/services.h"
#include "platform/modal.h"

#include <QSqlQuery>

namespace {

// One row per ticket line with the head, the member's balance after the sale and the
// salesperson. The salesperson is joined once by name, so every line prints, and only once,
// whether the name matches no staff row or several.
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

void PrintRetailReceipt(QWidget *owner, const QString &proofNo)
{
    const QString no = proofNo.trimmed();
    QString mark;
    QSqlQuery flagged;
    flagged.prepare(QStringLiteral("SELECT 1 FROM vlsproofm WHERE f_proofno = ? AND f_flag = 1"));
    flagged.addBindValue(no);
    if (flagged.exec() && flagged.next())
        mark = PrintMarkText(QStringLiteral("dybj"));

    fmdy = new Tfmdy(owner);
    fmdy->LoadTemplates(QStringLiteral("Retail"));
    fmdy->dyado.prepare(QString::fromUtf8(kReceiptSql));
    fmdy->dyado.addBindValue(no);
    fmdy->dyado.exec();
    fmdy->ReprintMark = QString();
    fmdy->PrintMark = mark;
    Modal::exec(fmdy);
}
