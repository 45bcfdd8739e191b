#include "reports/core/retailticket.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Quantities, prices and amounts print as general number text ("20", "2.5").
QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

} // namespace

DbResult RetailTicket::load(const QString &proofNo, RetailTicket *ticket, const QSqlDatabase &db)
{
    *ticket = RetailTicket();
    ticket->proofNo = proofNo.trimmed();
    QSqlQuery head(db);
    head.prepare(QStringLiteral("SELECT F_date, cardno, F_operator, F_staff, f_paystyle, F_money"
                                " FROM lsproofs WHERE F_proofno = ?"));
    head.addBindValue(ticket->proofNo);
    if (!head.exec())
        return DbResult::failure(head.lastError());
    if (!head.next())
        return DbResult::success();
    ticket->found = true;
    ticket->date = cellText(head.value(0));
    ticket->cardNo = cellText(head.value(1));
    ticket->operatorName = cellText(head.value(2));
    ticket->staff = cellText(head.value(3));
    ticket->payStyle = cellText(head.value(4));
    ticket->money = cellText(head.value(5));

    QSqlQuery lines(db);
    lines.setForwardOnly(true);
    lines.prepare(QStringLiteral(
        "SELECT m.F_index, m.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsarea, g.F_goodsunit,"
        " m.F_goodsproofno, m.F_qty, m.F_price, m.F_money, m.F_kcid, m.F_enddate, g.f_wpack, m.F_department"
        " FROM lsproofm m LEFT JOIN goods g ON g.F_spid = m.F_spid WHERE m.f_proofno = ? ORDER BY m.F_index"));
    lines.addBindValue(ticket->proofNo);
    if (!lines.exec())
        return DbResult::failure(lines.lastError());
    while (lines.next()) {
        QStringList row;
        for (int c = 0; c < 14; ++c)
            row << cellText(lines.value(c));
        ticket->lines << row;
    }
    return DbResult::success();
}
