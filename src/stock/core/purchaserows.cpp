/*
 * Builds the two statements that the PurchaseRows templates run and reads their shared leading
 * columns into head and line rows; the caller's extra columns follow directly after them, from
 * column 7 for heads and column 10 for lines.
 */
#include "stock/core/purchaserows.h"

namespace PurchaseRows {

void readHead(const QSqlQuery &q, PurchaseHeadRow *head)
{
    // The number, supplier name and buyer are trimmed; the date and maker are kept as stored.
    head->number = q.value(0).toString().trimmed();
    head->date = q.value(1).toString();
    head->supplierId = q.value(2).toLongLong();
    head->supplierName = q.value(3).toString().trimmed();
    head->buyer = q.value(4).toString().trimmed();
    head->maker = q.value(5).toString();
    head->total = q.value(6).toDouble();
}

QString headsStatement(const QString &headTable, const QString &dateColumn, const QString &moreColumns,
                       const QString &condition)
{
    // The client join is a LEFT JOIN, so a head whose supplier is missing from client is still
    // listed, with an empty supplier name.
    return QStringLiteral("SELECT p.F_proofno, p.") + dateColumn
        + QStringLiteral(", p.f_ksid, c.F_clientname, p.F_staff, p.F_operator, p.F_allmoney, ") + moreColumns
        + QStringLiteral(" FROM ") + headTable + QStringLiteral(" p LEFT JOIN client c ON c.F_ksid = p.f_ksid WHERE ")
        + condition + QStringLiteral(" ORDER BY p.F_proofno");
}

QString linesStatement(const QString &lineTable, const QString &moreColumns)
{
    // The one placeholder is the document number, which lines() binds; the goods join is also a
    // LEFT JOIN, keeping lines whose goods row is missing.
    return QStringLiteral("SELECT m.F_index, m.F_spid, g.F_goodsname, g.F_goodstyle, g.F_goodsarea, g.F_goodsunit, "
                          "m.F_qty, m.F_taxprice, m.F_taxmoney, m.F_remark, ")
        + moreColumns + QStringLiteral(" FROM ") + lineTable
        + QStringLiteral(" m LEFT JOIN goods g ON g.F_spid = m.F_spid WHERE m.f_proofno = ? ORDER BY m.F_index");
}

void readLine(const QSqlQuery &q, PurchaseLineRow *line)
{
    line->index = q.value(0).toInt();
    line->goodsId = q.value(1).toLongLong();
    line->name = q.value(2).toString();
    line->spec = q.value(3).toString();
    line->origin = q.value(4).toString();
    line->unit = q.value(5).toString();
    line->qty = q.value(6).toDouble();
    line->price = q.value(7).toDouble();
    line->amount = q.value(8).toDouble();
    line->remark = q.value(9).toString();
}

} // namespace PurchaseRows
