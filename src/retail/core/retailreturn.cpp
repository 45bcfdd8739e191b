/*
 * Reads the lines of a saved retail ticket and saves a return against it as a new ticket of
 * negative lines, inside one transaction from TicketSteps::begin. save reads the sold head and
 * lines again from the database and keeps only the draft quantities that are not zero, in row
 * order. For each line it first raises the sold line's F_thqty through a guarded update, then
 * writes the negative return line and collects a stock movement. After the loop it posts all the
 * movements together, reduces the member's points, draws a settlement number and writes the head
 * last, before commit. Any failure returns a Result with ok false and message set, without
 * committing.
 */
#include "retail/core/retailreturn.h"

#include "app/core/services.h"
#include "platform/core/money.h"
#include "platform/core/relativeupdate.h"
#include "platform/core/transaction.h"
#include "retail/core/ticketsteps.h"
#include "stock/core/stockposting.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace RetailReturn {

namespace {

using TicketSteps::run;

} // namespace

QString overReturnedText(int row)
{
    return QString::number(row) + QStringLiteral("行退货数量大于销售数量");
}

QString saveFailedText()
{
    return QStringLiteral("警告：数据保存保存失败！！");
}

DbResult readLines(const QString &proofNo, QList<SoldLine> *lines, const QSqlDatabase &db)
{
    // The list is cleared first, so a failed query leaves it empty rather than partly filled.
    lines->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The values are read back by position, so the column order here must match the value(n)
    // indexes below. p.F_price is the stock row's purchase price, which becomes costPrice.
    q.prepare(QStringLiteral(
        "SELECT m.F_index, m.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsarea, g.F_goodsunit, p.F_storeloc, "
        "m.F_goodsproofno, m.F_qty, m.F_thqty, m.F_price, m.F_money, m.F_kcid, m.F_enddate, p.F_ksid, "
        "m.F_department, p.F_price "
        "FROM lsproofm m LEFT JOIN goods g ON m.F_spid = g.F_spid LEFT JOIN singprof p ON m.F_kcid = p.F_id "
        "WHERE m.f_proofno = ? ORDER BY m.F_index"));
    q.addBindValue(proofNo.trimmed());
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next()) {
        SoldLine l;
        l.index = q.value(0).toInt();
        l.goodsId = q.value(1).toLongLong();
        l.name = q.value(2).toString().trimmed();
        l.spec = q.value(3).toString().trimmed();
        l.origin = q.value(4).toString().trimmed();
        l.unit = q.value(5).toString().trimmed();
        l.location = q.value(6).toString().trimmed();
        l.batch = q.value(7).toString().trimmed();
        l.sold = q.value(8).toDouble();
        l.returned = q.value(9).toDouble();
        l.price = q.value(10).toDouble();
        l.money = q.value(11).toDouble();
        l.stockId = q.value(12).toLongLong();
        l.expiry = q.value(13).toString().trimmed();
        l.supplierId = q.value(14).toLongLong();
        l.salesperson = q.value(15).toString().trimmed();
        l.costPrice = q.value(16).toDouble();
        lines->append(l);
    }
    return DbResult::success();
}

Result save(const Draft &draft, QSqlDatabase db)
{
    Result result;
    // error is a reference to result.message, so each early return carries its reason in the
    // Result.
    QString &error = result.message;
    const QString returnNo = draft.returnNo.trimmed();
    const QString soldNo = draft.soldProofNo.trimmed();
    // A transaction is opened only when both numbers are non-blank. A null pointer ends the save
    // with whatever begin wrote into error.
    const std::unique_ptr<Transaction> tx = TicketSteps::begin(!returnNo.isEmpty() && !soldNo.isEmpty(), db, &error);
    if (!tx)
        return result;

    // The sold ticket's head and lines come from the database, not from the screen: only the
    // quantities are the user's.
    QSqlQuery head(db);
    head.prepare(QStringLiteral("SELECT F_staff, cardno, f_workname FROM lsproofs WHERE F_proofno = ?"));
    head.addBindValue(soldNo);
    if (!run(head, QStringLiteral("sold ticket"), &error))
        return result;
    if (!head.next()) {
        error = QStringLiteral("no ticket ") + soldNo;
        return result;
    }
    const QString staff = head.value(0).toString();
    const QString cardNo = head.value(1).toString().trimmed();
    const QString shift = head.value(2).toString();
    // The head query is released before the next statements run on the same connection.
    head.finish();

    QList<SoldLine> sold;
    // readLines runs on the same connection, so it reads inside this transaction.
    if (const DbResult read = readLines(soldNo, &sold, db); !read) {
        error = read.reason;
        return result;
    }
    QHash<int, SoldLine> byIndex;
    for (const SoldLine &l : sold)
        byIndex.insert(l.index, l);

    // Zero quantities are dropped. Sorting by row writes the return in grid order and makes
    // overReturnedRow the first failing row.
    QList<ReturnLine> lines;
    for (const ReturnLine &l : draft.lines)
        if (l.qty != 0)
            lines << l;
    std::sort(lines.begin(), lines.end(), [](const ReturnLine &a, const ReturnLine &b) { return a.row < b.row; });

    qint64 totalFen = 0, costFen = 0;
    QList<Stock::Movement> moves;
    QSqlQuery taken(db);
    // The update adds to F_thqty only where sold minus already returned covers the request. For
    // example, sold 5 with 2 returned leaves 3, so a request of 4 matches no row.
    taken.prepare(QStringLiteral("UPDATE lsproofm SET ") + RelativeUpdate::addQty(QStringLiteral("F_thqty"))
                  + QStringLiteral(" WHERE f_proofno = ? AND F_index = ? AND ")
                  + RelativeUpdate::qtyStepsOf(QStringLiteral("F_qty")) + QStringLiteral(" - ")
                  + RelativeUpdate::qtyStepsOf(QStringLiteral("F_thqty")) + QStringLiteral(" >= ?"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money, "
                                  "F_goodsproofno, F_enddate, F_department) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const ReturnLine &l : lines) {
        const auto found = byIndex.constFind(l.soldIndex);
        // Negative quantities are refused here before any row is touched, and so are lines whose
        // sold index is not on the ticket.
        if (l.qty < 0 || found == byIndex.cend()) {
            result.overReturnedRow = l.row;
            error = QStringLiteral("line %1 names no sold line or a negative quantity").arg(l.row);
            return result;
        }
        const SoldLine &s = *found;
        // The check is part of the update: a second till returning the same units at the same
        // moment waits for this row and then finds too little left.
        taken.addBindValue(RelativeUpdate::qtySteps(l.qty));
        taken.addBindValue(soldNo);
        taken.addBindValue(s.index);
        taken.addBindValue(RelativeUpdate::qtySteps(l.qty));
        if (!run(taken, QStringLiteral("returned quantity"), &error))
            return result;
        // Zero rows affected means the returnable quantity fell short, which is reported with
        // overReturnedText for that row.
        if (taken.numRowsAffected() != 1) {
            result.overReturnedRow = l.row;
            error = overReturnedText(l.row);
            return result;
        }
        // The refund uses the sold price and the cost uses the stock row's purchase price, both
        // rounded per line to fen.
        const qint64 fen = Money::lineFen(l.qty, s.price);
        totalFen += fen;
        costFen += Money::lineFen(l.qty, s.costPrice);
        // The return line copies the sold line's stock row, batch, expiry and salesperson, with a
        // negative quantity and negative money. The binding order follows the insert's column
        // list.
        for (const QVariant &v : QVariantList{returnNo, l.row, s.goodsId, s.stockId, -l.qty, s.price,
                                              Money::fromFen(-fen), s.batch, s.expiry, s.salesperson})
            insert.addBindValue(v);
        if (!run(insert, QStringLiteral("return line"), &error))
            return result;

        Stock::Movement m;
        m.stockId = s.stockId;
        // A positive delta puts the units back onto the very stock row they were sold from. The
        // ledger records them as negative retail quantity and money under the return's number.
        m.delta = l.qty;
        m.ledger.proofNo = returnNo;
        m.ledger.kind = Stock::Kind::Retail;
        m.ledger.qty = -l.qty;
        m.ledger.money = Money::fromFen(-fen);
        m.ledger.date = draft.date;
        m.ledger.goodsId = s.goodsId;
        m.ledger.supplierId = s.supplierId;
        moves << m;
    }
    // All movements are posted in one call, and only when at least one line was taken back.
    if (!moves.isEmpty()) {
        const Stock::StockResult moved = Stock::StockService(db).moveRows(moves);
        if (!moved) {
            error = moved.reason;
            return result;
        }
    }

    // The member loses the points of the returned goods that earn points, by their factor.
    qint64 pointsFen = 0;
    if (!cardNo.isEmpty()) {
        QSqlQuery jf(db);
        // The sum runs over the return's own lines just inserted, which carry negative quantities.
        // Returning 2 at 10.00 with factor 1 gives −20.00, so −2000 fen goes to addMemberPoints.
        // When no line matches, SUM gives NULL, which reads as 0 and skips the call.
        jf.prepare(QStringLiteral("SELECT SUM(m.F_qty * m.F_price * g.f_discount) FROM lsproofm m "
                                  "LEFT JOIN goods g ON m.F_spid = g.F_spid WHERE g.f_editflag = 1 AND m.f_proofno = ?"));
        jf.addBindValue(returnNo);
        if (!run(jf, QStringLiteral("points"), &error))
            return result;
        if (jf.next())
            pointsFen = Money::toFen(jf.value(0).toDouble());
        jf.finish();
        if (pointsFen != 0 && !TicketSteps::addMemberPoints(db, cardNo, pointsFen, &error))
            return result;
    }

    const QString time = ServerTimeText(db);
    if (!TicketSteps::drawSettlementNumber(db, &result.medNo, &error))
        return result;
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral(
        "INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_money, F_operator, f_time, f_workname, cardno, "
        "f_paystyle, F_zcb, F_gathermoney, F_backmoney, F_cfly, F_hzxm, F_lxdh, F_ys, F_cfsh, F_cfh, medno, "
        "F_profit, F_saleproofno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', '', '', '', '', ?, ?, ?)"));
    // The staff, card and shift are copied from the sold head. F_money and F_gathermoney get the
    // negative refund, F_zcb the negative cost, F_profit the points, and F_saleproofno links the
    // return back to the sold ticket.
    for (const QVariant &v : QVariantList{returnNo, draft.date, staff, Money::fromFen(-totalFen), draft.operatorName,
                                          time, shift, cardNo, draft.payStyle, Money::fromFen(-costFen),
                                          Money::fromFen(-totalFen), result.medNo, Money::fromFen(pointsFen), soldNo})
        ins.addBindValue(v);
    if (!run(ins, QStringLiteral("return head"), &error))
        return result;
    if (!TicketSteps::commit(*tx, &error))
        return result;
    // totalFen is reported positive as the refund, while points keep their sign.
    result.ok = true;
    result.totalFen = totalFen;
    result.points = Money::fromFen(pointsFen);
    return result;
}

} // namespace RetailReturn
