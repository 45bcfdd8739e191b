/*
 * Parks a counter ticket in the lss head table and the lsm line table, and brings it back. hold()
 * writes the lines, then the head, in one transaction. heads() and lines() only hand out pick
 * statements for browsing. recall() reads the head and deletes it, reads and deletes the lines,
 * looks up the member and the goods' front stock, and commits before filling its output. Each
 * function reuses one query and binds every value through runBound.
 */
#include "retail/core/heldtickets.h"

#include "app/core/services.h"
#include "platform/core/boundquery.h"
#include "platform/core/money.h"
#include "platform/core/transaction.h"
#include "retail/core/counterlookup.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace HeldTickets {

QString takenText()
{
    return QStringLiteral("该挂单已被其他收款台取走");
}

DbResult hold(const TicketDraft &draft, QSqlDatabase db)
{
    // The trimmed number keys both tables. An empty one is refused before any transaction starts.
    const QString number = draft.proofNo.trimmed();
    if (number.isEmpty())
        return DbResult::failure(QStringLiteral("held ticket without a number"));
    Transaction tx(db);
    if (!tx.isActive())
        return DbResult::failure(tx.error());
    QSqlQuery q(db);
    // Each line is stored with its own index, which lines() and recall() later order by. The first
    // failing insert returns before commit.
    for (const TicketDraftLine &l : draft.lines) {
        if (!runBound(q, QStringLiteral("INSERT INTO lsm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money, "
                                        "F_goodsproofno, F_enddate, F_ksid, F_department) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                      {number, l.index, l.goodsId, l.stockId, l.qty, l.price, Money::fromFen(l.amountFen), l.batch,
                       l.expiry, l.supplierId, l.salesperson}))
            return DbResult::failure(q.lastError());
    }
    // The head is written after the lines. Its payment style is left empty, its time comes from
    // ServerTimeText on the same connection, and each fen amount is stored through Money::fromFen.
    if (!runBound(q, QStringLiteral("INSERT INTO lss (F_proofno, F_date, F_staff, F_money, F_operator, f_time, f_workname, "
                                    "cardno, f_paystyle, F_storeloc, f_fs, f_zf, f_jgf, F_ys, F_cfly, F_hzxm, F_lxdh, "
                                    "F_cfsh, F_cfh) VALUES (?,?,?,?,?,?,?,?,'',?,?,?,?,?,?,?,?,?,?)"),
                  {number, draft.date, draft.staff, Money::fromFen(draft.totalFen), draft.operatorName,
                   ServerTimeText(db), draft.shift, draft.cardNo.trimmed(), draft.location, draft.doses,
                   Money::fromFen(draft.doctorFeeFen), Money::fromFen(draft.processingFeeFen), draft.doctor, draft.source,
                   draft.patient, draft.phone, draft.reviewer, draft.prescriptionNo}))
        return DbResult::failure(q.lastError());
    if (!tx.commit())
        return DbResult::failure(tx.error());
    return DbResult::success();
}

PickQuery heads()
{
    // Columns are renamed by alias, and nothing is bound.
    return {QStringLiteral("SELECT F_proofno AS F_proofNo, cardno, F_date AS F_Date, F_staff AS F_Staff, "
                           "F_operator AS F_Operator, F_money AS F_Money, F_storeloc AS F_StoreLoc, f_time AS F_Time "
                           "FROM lss ORDER BY F_proofno"),
            {}};
}

PickQuery lines(const QString &number)
{
    // The LEFT JOIN keeps a line whose goods row no longer exists, with its goods columns null.
    return {QStringLiteral("SELECT m.F_index AS F_Index, m.F_spid, g.F_goodsname AS F_GoodsName, "
                           "g.f_goodstyle AS F_Goodstyle, g.F_goodsunit AS F_GoodsUnit, m.F_qty AS F_Qty, "
                           "m.F_price AS F_Price, m.F_money AS F_Money, m.F_goodsproofno AS F_GoodsProofNo, "
                           "m.F_enddate AS f_enddate, g.F_goodsarea AS F_GoodsArea, m.F_kcid "
                           "FROM lsm m LEFT JOIN goods g ON g.F_spid = m.F_spid WHERE m.f_proofno = ? "
                           "ORDER BY m.F_index"),
            {number}};
}

DbResult recall(const QString &number, CounterTicket *out, QSqlDatabase db)
{
    Transaction tx(db);
    if (!tx.isActive())
        return DbResult::failure(tx.error());
    QSqlQuery q(db);
    if (!runBound(q, QStringLiteral("SELECT F_staff, F_money, cardno, F_storeloc, f_fs, f_zf, f_jgf, F_ys, F_cfly, F_hzxm, "
                                    "F_lxdh, F_cfsh, F_cfh FROM lss WHERE F_proofno = ?"),
                  {number}))
        return DbResult::failure(q.lastError());
    // No head row means another till already recalled the ticket, so this is a refusal rather than
    // a failure.
    if (!q.next())
        return DbResult::refusal(takenText());
    CounterTicket t;
    t.staff = q.value(0).toString();
    t.cardNo = q.value(2).toString().trimmed();
    t.location = q.value(3).toString();
    // A null dose count reads as 1.
    t.doses = q.value(4).isNull() ? 1 : q.value(4).toInt();
    t.doctorFeeFen = Money::toFen(q.value(5).toDouble());
    t.processingFeeFen = Money::toFen(q.value(6).toDouble());
    t.doctor = q.value(7).toString();
    t.source = q.value(8).toString();
    t.patient = q.value(9).toString();
    t.phone = q.value(10).toString();
    t.reviewer = q.value(11).toString();
    t.prescriptionNo = q.value(12).toString();
    // F_money is column 1 even though it is read last: the indices follow the SELECT list.
    t.totalFen = Money::toFen(q.value(1).toDouble());

    // The delete decides who gets the ticket: a till that read it but lost the race deletes
    // nothing and gives up before its counter changes.
    if (!runBound(q, QStringLiteral("DELETE FROM lss WHERE F_proofno = ?"), {number}))
        return DbResult::failure(q.lastError());
    // Any count other than one is refused, and the transaction is not committed.
    if (q.numRowsAffected() != 1)
        return DbResult::refusal(takenText());

    // Columns 0 to 8 come from lsm, 9 to 14 from singprof, 15 to 22 from counterGoodsColumns(),
    // and 23 is f_wpack. The LEFT JOIN leaves 9 to 14 null when the stock row is gone.
    if (!runBound(q, QStringLiteral("SELECT m.F_spid, m.F_kcid, m.F_qty, m.F_price, m.F_money, m.F_goodsproofno, "
                                    "m.F_enddate, m.F_ksid, m.F_department, s.F_storeloc, s.F_qty, s.F_price, s.F_hjh, "
                                    "s.F_jrdate, s.F_remark, ") + counterGoodsColumns() + QStringLiteral(
                                    ", g.f_wpack FROM lsm m LEFT JOIN goods g ON g.F_spid = m.F_spid "
                                    "LEFT JOIN singprof s ON s.F_id = m.F_kcid WHERE m.f_proofno = ? ORDER BY m.F_index"),
                  {number}))
        return DbResult::failure(q.lastError());
    while (q.next()) {
        CounterTicketLine l;
        l.goods = counterGoodsAt(q, 15);
        // The display shelf the line was held with: the goods' own, as the pick filled it in.
        l.goods.shelf = q.value(23).toString();
        l.goods.spid = q.value(0).toLongLong();
        l.stock.id = q.value(1).toLongLong();
        l.qty = q.value(2).toDouble();
        l.price = q.value(3).toDouble();
        l.amountFen = Money::toFen(q.value(4).toDouble());
        l.stock.batch = q.value(5).toString();
        l.stock.expiry = q.value(6).toString();
        l.stock.supplierId = q.value(7).toString();
        l.salesperson = q.value(8).toString();
        // A stock row removed since the hold leaves the line at the ticket's location.
        l.stock.storeloc = q.value(9).isNull() ? t.location : q.value(9).toString();
        // With no stock row these values read as 0 and empty text.
        l.stock.qty = q.value(10).toDouble();
        l.stock.price = q.value(11).toDouble();
        l.stock.shelfNo = q.value(12).toString();
        l.stock.entryDate = q.value(13).toString();
        l.stock.remark = q.value(14).toString();
        t.lines << l;
    }
    // next() returning false can mean an error as well as the end of the rows. The error is
    // checked before the lines are deleted.
    if (q.lastError().isValid())
        return DbResult::failure(q.lastError());
    if (!runBound(q, QStringLiteral("DELETE FROM lsm WHERE f_proofno = ?"), {number}))
        return DbResult::failure(q.lastError());

    // Runs only for a non-empty card. A card with no member row leaves the name empty and the
    // balance 0.
    if (!t.cardNo.isEmpty()) {
        if (!runBound(q, QStringLiteral("SELECT name, xfje FROM hyzl WHERE cardno = ?"), {t.cardNo}))
            return DbResult::failure(q.lastError());
        if (q.next()) {
            t.memberName = q.value(0).toString();
            t.memberBalance = q.value(1).toDouble();
        }
    }
    // The flag given is "1", not "0", and the lookup reads on this transaction's connection.
    CounterLookup lookup(QStringLiteral("1"), db);
    QHash<qint64, double> front;
    // Front stock totals are cached by goods id. Three lines of the same goods cost one
    // frontStock() read and share one total.
    for (CounterTicketLine &l : t.lines) {
        if (!front.contains(l.goods.spid))
            front.insert(l.goods.spid, lookup.frontStock(l.goods.spid).total);
        l.frontStockQty = front.value(l.goods.spid);
    }
    // *out is assigned only after commit, so on any failure or refusal the caller's ticket is
    // untouched.
    if (!tx.commit())
        return DbResult::failure(tx.error());
    *out = t;
    return DbResult::success();
}

} // namespace HeldTickets
