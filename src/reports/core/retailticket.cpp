/*
 * Reads one document's head and lines into a RetailTicket, each value as the text the viewer
 * prints. load supplies the counter-ticket statements, and loadSheet runs any head and lines pair,
 * both bound to the trimmed number, so purchase documents take the same path.
 */
#include "reports/core/retailticket.h"

#include "platform/core/numbertext.h"

#include <QSqlQuery>
#include <QVariant>

QString RetailTicket::cellText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Only floating-point values go through NumberText::plain. Other values keep their own text,
    // and a null gives an empty cell.
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::plain(v.toDouble());
    default:
        return v.toString();
    }
}

DbResult RetailTicket::load(const QString &proofNo, RetailTicket *ticket, const QSqlDatabase &db)
{
    *ticket = RetailTicket();
    return loadSheet(QStringLiteral("SELECT F_date, cardno, F_operator, F_staff, f_paystyle, F_money"
                                    " FROM lsproofs WHERE F_proofno = ?"),
                     QStringLiteral("SELECT m.F_index, m.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsarea,"
                                    " g.F_goodsunit, m.F_goodsproofno, m.F_qty, m.F_price, m.F_money, m.F_kcid,"
                                    " m.F_enddate, g.f_wpack, m.F_department"
                                    " FROM lsproofm m LEFT JOIN goods g ON g.F_spid = m.F_spid"
                                    " WHERE m.f_proofno = ? ORDER BY m.F_index"),
                     proofNo, ticket, db);
}

DbResult RetailTicket::loadSheet(const QString &headSql, const QString &linesSql, const QString &proofNo,
                                 RetailTicket *sheet, const QSqlDatabase &db)
{
    // Only found, lines and proofNo are reset here, so a caller's title and secondLabel survive,
    // and a failed or empty read leaves no old lines.
    sheet->found = false;
    sheet->lines.clear();
    sheet->proofNo = proofNo.trimmed();
    QSqlQuery head(db);
    head.prepare(headSql);
    head.addBindValue(sheet->proofNo);
    if (!head.exec())
        return DbResult::failure(head.lastError());
    // A missing head is not an error: the result is success with found false and no lines read.
    if (!head.next())
        return DbResult::success();
    sheet->found = true;
    sheet->date = cellText(head.value(0));
    sheet->cardNo = cellText(head.value(1));
    sheet->operatorName = cellText(head.value(2));
    sheet->staff = cellText(head.value(3));
    sheet->payStyle = cellText(head.value(4));
    sheet->money = cellText(head.value(5));

    QSqlQuery lines(db);
    lines.setForwardOnly(true);
    lines.prepare(linesSql);
    lines.addBindValue(sheet->proofNo);
    if (!lines.exec())
        return DbResult::failure(lines.lastError());
    while (lines.next()) {
        QStringList row;
        // Exactly the first 14 columns are read, in the order of the viewer's line cells; any
        // further columns are ignored.
        for (int c = 0; c < 14; ++c)
            row << cellText(lines.value(c));
        sheet->lines << row;
    }
    return DbResult::success();
}
