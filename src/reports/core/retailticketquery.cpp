#include "reports/core/retailticketquery.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"
#include "reports/core/reportsql.h"

#include <QSqlQuery>
#include <QVariant>

namespace RetailTicketQuery {

namespace {

// From this many tickets in the range on, SQLite lists the totals in ticket-number order as it
// walks the tickets, so the first rows come at once (a year: 0.1 s instead of 2.5 s for the
// whole grouping); a shorter range is found by its dates and grouped at once, which is faster
// there (a day: 10 ms against 140 ms).
constexpr int kStreamedTickets = 50000;

bool manyTickets(const QString &start, const QString &end, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM lsproofs WHERE F_date >= ? AND F_date <= ? LIMIT ?) t"));
    q.addBindValue(start);
    q.addBindValue(end);
    q.addBindValue(kStreamedTickets);
    return q.exec() && q.next() && q.value(0).toInt() >= kStreamedTickets;
}

} // namespace

PickQuery tickets(const QString &start, const QString &end, bool all, const QSqlDatabase &db)
{
    if (all)
        return {QStringLiteral("SELECT F_proofno AS F_proofNo, cardno, F_date AS F_Date, f_time AS F_Time, "
                               "F_staff AS F_Staff, F_operator AS F_Operator, F_money AS F_Money, "
                               "f_paystyle AS F_PayStyle, f_workname AS F_WorkName, medno AS MedNO "
                               "FROM lsproofs WHERE F_date >= ? AND F_date <= ? ORDER BY F_proofno"),
                {start, end}};
    // The flag is the stock row's supplier's, as the view vlsproofm has it; joined directly so
    // the goods table is not read for a total. Streamed: the tickets walked by number (the
    // dates not used to find them, "+"), each with its lines; grouped by the number alone (the
    // key: the other head fields follow from it), so the groups need no sorting.
    const bool streamed = Dialect(db).isSQLite() && manyTickets(start, end, db);
    const QString date = streamed ? QStringLiteral("+s.F_date") : QStringLiteral("s.F_date");
    return {QStringLiteral("SELECT s.F_proofno AS F_proofNo, s.cardno, s.F_date AS F_Date, s.f_time AS F_Time, "
                           "s.F_staff AS F_Staff, s.F_operator AS F_Operator, ")
                + ReportSql::fenSum(QStringLiteral("m.F_money"), db)
                + QStringLiteral(" AS F_Money, s.f_paystyle AS F_PayStyle, s.f_workname AS F_WorkName, '' AS MedNO "
                                 "FROM lsproofs s ")
                + (streamed ? Dialect(db).joinInOrder() : QStringLiteral("JOIN"))
                + QStringLiteral(" lsproofm m ON m.f_proofno = s.F_proofno "
                                 "LEFT JOIN singprof p ON p.F_id = m.F_kcid LEFT JOIN client c ON c.F_ksid = p.F_ksid "
                                 "WHERE %1 >= ? AND %1 <= ? AND COALESCE(c.f_flag, 0) <> 1 ").arg(date)
                + (streamed ? QStringLiteral("GROUP BY s.F_proofno ")
                            : QStringLiteral("GROUP BY s.F_proofno, s.cardno, s.F_date, s.f_time, s.F_staff, s.F_operator, "
                                             "s.f_paystyle, s.f_workname "))
                + QStringLiteral("ORDER BY s.F_proofno"),
            {start, end}};
}

PickQuery lines(const QString &proofNo, bool all)
{
    QString sql = QStringLiteral("SELECT F_index AS F_Index, F_spid, pm, gg, dw, cd, F_qty AS F_Qty, F_price AS F_Price, "
                                 "F_money AS F_Money, F_goodsproofno AS F_GoodsProofNo, F_enddate AS F_EndDate "
                                 "FROM vlsproofm WHERE f_proofno = ?");
    if (!all)
        sql += QStringLiteral(" AND f_flag <> 1");
    return {sql + QStringLiteral(" ORDER BY F_index"), {proofNo.trimmed()}};
}

PickQuery locate(const QString &text, const QString &start, const QString &end, const QSqlDatabase &db)
{
    // Compared as text, which the trigram index is built on; no order: either one ticket or
    // "several" is the answer, and an order would have the number's own index walked instead.
    const QString number = Dialect(db).isPostgres() ? QStringLiteral("F_proofno::text") : QStringLiteral("F_proofno");
    return {QStringLiteral("SELECT F_proofno FROM lsproofs WHERE ") + number + u' ' + Dialect(db).likeCi()
                + QStringLiteral(" ? ESCAPE '\\' AND F_date >= ? AND F_date <= ? LIMIT 2"),
            {LikeContains(text.trimmed()), start, end}};
}

DbResult otherPayStyles(const QString &current, QStringList *styles, const QSqlDatabase &db)
{
    styles->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT F_paystyle FROM paystyle WHERE TRIM(F_paystyle) <> ?"));
    q.addBindValue(current.trimmed());
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next())
        styles->append(q.value(0).toString().trimmed());
    return DbResult::success();
}

DbResult changePayStyle(const QString &proofNo, const QString &style, const QString &user, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE lsproofs SET f_paystyle = ? WHERE F_proofno = ? AND TRIM(F_operator) = ?"));
    q.addBindValue(style.trimmed());
    q.addBindValue(proofNo.trimmed());
    q.addBindValue(user.trimmed());
    if (!q.exec())
        return DbResult::failure(q.lastError());
    if (q.numRowsAffected() != 1)
        return DbResult::failure(QStringLiteral("ticket %1 is not one of %2's").arg(proofNo.trimmed(), user.trimmed()));
    return DbResult::success();
}

} // namespace RetailTicketQuery
