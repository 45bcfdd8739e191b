/*
 * Reads a purchase document into the document viewer's shape and tells which view a number opens,
 * from the first two letters of the trimmed number. load resets the sheet, sets the title and the
 * "编号" label, then hands its own head and line statements to RetailTicket::loadSheet.
 */
#include "reports/core/purchasesheet.h"

namespace PurchaseSheet {

namespace {

QString prefixOf(const QString &proofNo)
{
    // Trimming comes first, so " jt001" still gives "JT"; a number shorter than two characters
    // gives a shorter prefix that matches none.
    return proofNo.trimmed().left(2).toUpper();
}

} // namespace

bool isRetailTicket(const QString &proofNo)
{
    return prefixOf(proofNo) == QLatin1String("LS");
}

QString titleFor(const QString &proofNo)
{
    const QString prefix = prefixOf(proofNo);
    if (prefix == QLatin1String("JH"))
        return QStringLiteral("进货单");
    if (prefix == QLatin1String("JT"))
        return QStringLiteral("进货退货单");
    if (prefix == QLatin1String("JB"))
        return QStringLiteral("进货补价单");
    return QString();
}

DbResult load(const QString &proofNo, RetailTicket *sheet, const QSqlDatabase &db)
{
    *sheet = RetailTicket();
    // Title and label are set after the reset and before loadSheet, which keeps them.
    sheet->title = titleFor(proofNo);
    sheet->secondLabel = QStringLiteral("编号");
    return RetailTicket::loadSheet(
        QStringLiteral("SELECT s.F_date, c.F_clientname, s.F_operator, s.F_staff, s.f_checkman, s.F_allmoney"
                       " FROM proofs s LEFT JOIN client c ON c.F_ksid = s.f_ksid WHERE s.F_proofno = ?"),
        QStringLiteral("SELECT m.F_index, m.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsarea, g.F_goodsunit,"
                       " m.f_goodsproofno, m.F_qty, m.F_taxprice, m.F_taxmoney, m.F_kcid, m.f_enddate, g.f_wpack,"
                       " g.F_DepartMent FROM proofm m LEFT JOIN goods g ON g.F_spid = m.F_spid"
                       " WHERE m.f_proofno = ? ORDER BY m.F_index"),
        proofNo, sheet, db);
}

} // namespace PurchaseSheet
