#include "retail/core/receiptdata.h"

#include "app/core/company.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Every column of the head, the lines, their goods, the member and the salesperson, so a
// template may name any of them; where two tables share a name the first wins (the head's
// F_money is the ticket total, the line's is linemoney). The salesperson is joined once by
// name, so every line prints, and only once, whether the name matches no staff row or several.
// The line columns are those of the view vlsproofm, spelled out over its tables: as the right
// side of a LEFT JOIN the view would be built whole, every line of every ticket, to print one.
const char *const kReceiptSql =
    "SELECT s.*, m.f_proofno, m.F_index, m.F_spid, m.F_kcid, m.F_qty, m.F_price, m.F_money, m.F_goodsproofno, "
    "m.F_enddate, m.F_department, g.F_goodsname AS pm, g.f_goodstyle AS gg, g.F_goodsunit AS dw, "
    "g.F_goodsarea AS cd, p.F_price AS cbj, p.F_qty AS f_kcqty, p.F_storeloc, p.F_ksid, "
    "CASE WHEN m.f_proofno IS NULL THEN NULL ELSE COALESCE(c.f_flag, 0) END AS f_flag, "
    "g.*, h.*, st.*, m.F_money AS linemoney, h.name AS hyname, h.xfje AS hyjf, "
    "COALESCE(NULLIF(TRIM((SELECT MIN(F_Name) FROM Organize)), ''), ?) AS company "
    "FROM lsproofs s "
    "LEFT JOIN lsproofm m ON s.F_proofno = m.f_proofno "
    "LEFT JOIN goods g ON m.F_spid = g.F_spid "
    "LEFT JOIN singprof p ON p.F_id = m.F_kcid "
    "LEFT JOIN client c ON c.F_ksid = p.F_ksid "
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
    q.addBindValue(Company::defaultName());
    q.addBindValue(no);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    out->rows = ReportData::fromQuery(q);
    return DbResult::success();
}
