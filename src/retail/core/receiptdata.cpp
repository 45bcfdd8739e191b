#include "retail/core/receiptdata.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Every column of the head, the lines, their goods, the member and the salesperson, so a
// template may name any of them; where two tables share a name the first wins (the head's
// F_money is the ticket total, the line's is linemoney). The salesperson is joined once by
// name, so every line prints, and only once, whether the name matches no staff row or several.
const char *const kReceiptSql =
    "SELECT s.*, m.*, g.*, h.*, st.*, m.F_money AS linemoney, h.name AS hyname, h.xfje AS hyjf, "
    "(SELECT MIN(F_Name) FROM Organize) AS company "
    "FROM lsproofs s "
    "LEFT JOIN vlsproofm m ON s.F_proofno = m.f_proofno "
    "LEFT JOIN goods g ON m.F_spid = g.F_spid "
    "LEFT JOIN hyzl h ON s.cardno = h.cardno "
    "LEFT JOIN staff st ON st.F_staffno = (SELECT MIN(F_staffno) FROM staff WHERE f_staffname = s.F_staff) "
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
