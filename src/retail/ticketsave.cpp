/*
 * Saves a retail ticket. takeLines first turns the grid's rows into draft lines. SaveTicket then,
 * in one transaction, writes each line, takes its quantity out of its stock row and puts goods
 * below their low mark on the shortage register. It then draws a settlement number, writes the
 * head and adds the total to the member card. Any failure returns before commit, with
 * result.message set and ok still false.
 */
#include "retail/ticketsave.h"

#include "app/services.h"
#include "platform/money.h"
#include "platform/transaction.h"
#include "retail/ticketmodel.h"
#include "stock/stockposting.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Prefixes the failing step's name to the driver's error text.
bool exec(QSqlQuery &q, const QString &what, QString *error)
{
    if (q.exec())
        return true;
    *error = what + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Rounds a value to whole fen through the money helpers before it is stored.
double money2(double v)
{
    return Money::fromFen(Money::toFen(v));
}

// A sale that takes a goods item below its low-stock mark puts it on the shortage register,
// with the supplier and price of its newest audited acceptance (none without one).
bool registerShortage(QSqlDatabase &db, qint64 goodsId, const QString &user, QString *error)
{
    QSqlQuery goods(db);
    goods.prepare(QStringLiteral("SELECT F_qty, f_lowqty FROM goods WHERE F_spid = ?"));
    goods.addBindValue(goodsId);
    if (!exec(goods, QStringLiteral("goods"), error))
        return false;
    // An unknown goods id registers nothing and is not an error.
    if (!goods.next())
        return true;
    const double qty = goods.value(0).toDouble();
    const double low = goods.value(1).toDouble();
    // A low mark of zero or less turns the check off, and a quantity equal to the mark is not
    // short. E.g. with low 10, qty 9 registers and qty 10 does not.
    if (!(low > 0 && qty < low))
        return true;
    QSqlQuery last(db);
    last.prepare(QStringLiteral(
        "SELECT proofm.f_taxprice, client.F_clientname FROM proofs "
        "JOIN proofm ON proofs.F_proofno = proofm.F_proofno "
        "LEFT JOIN client ON proofs.F_ksid = client.F_ksid "
        "WHERE proofm.F_spid = ? AND proofs.f_proofflag = 1 AND proofs.f_checkflag = 1 "
        "ORDER BY proofs.F_date DESC, proofs.F_proofno DESC LIMIT 1"));
    last.addBindValue(goodsId);
    if (!exec(last, QStringLiteral("last acceptance"), error))
        return false;
    // Without an audited acceptance there is no supplier or price, so nothing is registered.
    if (!last.next())
        return true;
    QSqlQuery entry(db);
    entry.prepare(QStringLiteral("INSERT INTO qhdj (F_date, F_spid, F_dhsj, F_dj, F_remark, F_djr) "
                                 "VALUES (?, ?, 0, ?, ?, ?)"));
    // The register row takes the server's date; F_dhsj is fixed at 0, F_dj takes the acceptance's
    // tax price and F_remark the supplier name.
    entry.addBindValue(ServerDateText(db));
    entry.addBindValue(goodsId);
    entry.addBindValue(last.value(0).toDouble());
    entry.addBindValue(last.value(1).toString());
    entry.addBindValue(user + QStringLiteral("系统"));
    return exec(entry, QStringLiteral("shortage register"), error);
}

} // namespace

QString TicketSaveFailedText()
{
    return QStringLiteral("警告：数据保存保存失败！！可能由商品编号或数量错误引起");
}

bool TicketDraft::takeLines(const TicketModel &model, QString *error)
{
    lines.clear();
    for (int r = 0; r < model.rowCount(); ++r) {
        const QString code = model.text(r, TicketModel::Code).trimmed();
        // Rows missing a name or a code are skipped without error.
        if (model.text(r, TicketModel::Name).isEmpty() || code.isEmpty())
            continue;
        TicketDraftLine line;
        bool idOk = false;
        line.goodsId = code.toLongLong(&idOk);
        double qty = 0;
        // Code and quantity are checked before the zero-quantity skip, so a non-numeric row fails
        // the whole ticket; the message counts rows from 1.
        if (!idOk || !TicketModel::toNumber(model.text(r, TicketModel::Qty), &qty)) {
            *error = QStringLiteral("第%1行的商品编号或数量不是数字").arg(r + 1);
            return false;
        }
        // A zero quantity drops the row without checking its stock id, price or amount.
        if (qty == 0)
            continue;
        bool stockOk = false;
        line.stockId = model.text(r, TicketModel::StockId).trimmed().toLongLong(&stockOk);
        if (!stockOk || !TicketModel::toNumber(model.text(r, TicketModel::Price), &line.price)
            || !TicketModel::toNumber(model.text(r, TicketModel::Amount), &line.amount)) {
            *error = QStringLiteral("第%1行的库存ID、单价或金额不是数字").arg(r + 1);
            return false;
        }
        // The line index is the grid row plus one, so skipped rows leave gaps: keeping rows 0 and
        // 2 gives indexes 1 and 3.
        line.index = r + 1;
        line.qty = qty;
        line.batch = model.text(r, TicketModel::Batch);
        line.expiry = model.text(r, TicketModel::Expiry);
        line.supplierId = model.text(r, TicketModel::Supplier);
        line.salesperson = model.text(r, TicketModel::Salesperson);
        lines << line;
    }
    return true;
}

TicketSaveResult SaveTicket(const TicketDraft &draft, const QString &payStyle, double received, double roundingDiff,
                            QSqlDatabase db)
{
    TicketSaveResult result;
    result.proofNo = draft.proofNo.trimmed();
    QString &error = result.message;
    double total = 0;
    // The total and the number are checked before a transaction is opened, so these failures touch
    // nothing.
    if (!TicketModel::toNumber(draft.totalText, &total)) {
        error = QStringLiteral("合计不是数字：%1").arg(draft.totalText);
        return result;
    }
    if (result.proofNo.isEmpty()) {
        error = QStringLiteral("没有单据号");
        return result;
    }

    Transaction tx(db);
    if (!tx.isActive()) {
        error = tx.error();
        return result;
    }
    // Lines hold one dose; several doses sell (and take from stock) that many times as much.
    const int doses = draft.doses > 1 ? draft.doses : 1;
    // Only a flag of exactly "0" refuses to take stock below zero; any other value allows it.
    const Stock::Negative negative =
        draft.minusStoresFlag == u"0" ? Stock::Negative::Refuse : Stock::Negative::Allow;
    Stock::StockService stock(db);
    for (const TicketDraftLine &line : draft.lines) {
        // Quantity and amount scale by doses while the price stays per unit: an amount of 3.35
        // with 3 doses is stored as 10.05.
        const double qty = line.qty * doses;
        const double amount = money2(line.amount * doses);
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money, "
                                   "F_goodsproofno, F_enddate, F_department) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        ins.addBindValue(result.proofNo);
        ins.addBindValue(line.index);
        ins.addBindValue(line.goodsId);
        ins.addBindValue(line.stockId);
        ins.addBindValue(qty);
        ins.addBindValue(line.price);
        ins.addBindValue(amount);
        ins.addBindValue(line.batch);
        ins.addBindValue(line.expiry);
        ins.addBindValue(line.salesperson);
        if (!exec(ins, QStringLiteral("ticket line"), &error))
            return result;

        Stock::LedgerRow ledger;
        ledger.proofNo = result.proofNo;
        ledger.kind = Stock::Kind::Retail;
        ledger.qty = qty;
        ledger.money = amount;
        ledger.date = draft.date;
        ledger.goodsId = line.goodsId; // a line whose stock row holds other goods is refused
        ledger.supplierId = line.supplierId.trimmed().toLongLong();
        // The ledger names the stock row's own location, taken from the row.
        const Stock::StockResult moved = stock.moveRow(line.stockId, -qty, ledger, Stock::GoodsTotal::Adjust, negative);
        // A refused move ends the save, with the stock service's reason as the message.
        if (!moved) {
            error = moved.reason;
            return result;
        }
        // Runs after the line's stock move, inside the same transaction, so the goods quantity it
        // reads includes whatever that move changed.
        if (!registerShortage(db, line.goodsId, draft.operatorName, &error))
            return result;
    }

    // Drawn only after every line has saved, inside the transaction; an empty number fails the
    // save.
    result.medNo = NextDocumentNumber(QStringLiteral("Retail"), db);
    if (result.medNo.isEmpty()) {
        error = QStringLiteral("没有取得结算编号");
        return result;
    }
    QSqlQuery head(db);
    head.prepare(QStringLiteral(
        "INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_money, F_operator, f_time, f_workname, cardno, "
        "f_paystyle, F_zcb, F_gathermoney, F_backmoney, F_cfly, F_hzxm, F_lxdh, F_ys, F_cfsh, F_cfh, medno, "
        "f_dj, f_fs, f_zf, f_jgf) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The values are bound in the column order of the INSERT above, 23 of each; a new column needs
    // its value at the same position.
    for (const QVariant &v : QVariantList{result.proofNo, draft.date, draft.staff, money2(total), draft.operatorName,
                                          ServerTimeText(db), draft.shift, draft.cardNo.trimmed(), payStyle,
                                          money2(draft.costTotal), money2(received), money2(roundingDiff),
                                          draft.source, draft.patient, draft.phone, draft.doctor, draft.reviewer,
                                          draft.prescriptionNo, result.medNo, money2(draft.perDoseTotal), draft.doses,
                                          money2(draft.doctorFee), money2(draft.processingFee)})
        head.addBindValue(v);
    if (!exec(head, QStringLiteral("ticket head"), &error))
        return result;

    // Member spending is updated only for a ticket with a card number. A card number that matches
    // no member updates no row and the save still succeeds.
    if (!draft.cardNo.trimmed().isEmpty()) {
        // A negative total (a ticket of returns) takes points back.
        QSqlQuery points(db);
        points.prepare(QStringLiteral("UPDATE hyzl SET xfje = xfje + ? WHERE cardno = ?"));
        points.addBindValue(money2(total));
        points.addBindValue(draft.cardNo.trimmed());
        if (!exec(points, QStringLiteral("member points"), &error))
            return result;
    }
    // Nothing is saved unless this commit succeeds, and ok is set only after it.
    if (!tx.commit()) {
        error = tx.error();
        return result;
    }
    result.ok = true;
    return result;
}
