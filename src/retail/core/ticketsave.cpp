#include "retail/core/ticketsave.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "platform/core/money.h"
#include "platform/core/statementcache.h"
#include "platform/core/transaction.h"
#include "retail/core/ticketmodel.h"
#include "retail/core/ticketsteps.h"
#include "stock/core/lastacceptance.h"
#include "stock/core/stockposting.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

bool exec(QSqlQuery &q, const QString &what, QString *error)
{
    return TicketSteps::run(q, what, error);
}

// Marks below which a sale puts goods on the shortage register, for the goods that have one.
bool lowMarks(const QSqlDatabase &db, const QList<qint64> &goods, QHash<qint64, double> *marks, QString *error)
{
    if (goods.isEmpty())
        return true;
    QString sql = QStringLiteral("SELECT F_spid, f_lowqty FROM goods WHERE f_lowqty > 0 AND F_spid IN (");
    for (qsizetype i = 0; i < goods.size(); ++i)
        sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
    QSqlQuery &q = StatementCache::prepared(db, sql + u')');
    for (qint64 id : goods)
        q.addBindValue(id);
    if (!exec(q, QStringLiteral("goods"), error))
        return false;
    while (q.next())
        marks->insert(q.value(0).toLongLong(), q.value(1).toDouble());
    return true;
}

// A sale that takes a goods item below its low-stock mark puts it on the shortage register,
// with the supplier and price of its newest audited acceptance (none without one).
bool registerShortage(const QSqlDatabase &db, qint64 goodsId, const QString &user, QString *error)
{
    std::optional<LastAcceptance::Line> last;
    if (!LastAcceptance::find(db, goodsId, &last, error))
        return false;
    if (!last)
        return true;
    const double price = last->price;
    const QString supplier = last->supplierName;
    QSqlQuery &entry = StatementCache::prepared(db, QStringLiteral(
        "INSERT INTO qhdj (F_date, F_spid, F_dhsj, F_dj, F_remark, F_djr) VALUES (?, ?, 0, ?, ?, ?)"));
    entry.addBindValue(ServerDateText(db));
    entry.addBindValue(goodsId);
    entry.addBindValue(price);
    entry.addBindValue(supplier);
    entry.addBindValue(user + QStringLiteral("系统"));
    return exec(entry, QStringLiteral("shortage register"), error);
}

// What a line sells for all doses: its quantity times the doses, and that quantity times the
// price to the fen. The lines of one goods together keep what the counter charged for it (each
// line's amount per dose times the doses): the fen that rounding leaves goes to its last line.
struct Sold {
    double qty = 0;
    qint64 amountFen = 0;
};

QList<Sold> soldLines(const QList<TicketDraftLine> &lines, int doses)
{
    QList<Sold> sold;
    sold.reserve(lines.size());
    if (doses <= 1) {
        for (const TicketDraftLine &line : lines)
            sold << Sold{line.qty, line.amountFen};
        return sold;
    }
    QHash<qint64, qint64> charged, stored; // per goods
    QHash<qint64, qsizetype> last;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TicketDraftLine &line = lines[i];
        // Without the noise of binary fractions (3 x 0.1), which a stock row would not match.
        const double qty = std::round(line.qty * doses * 1e6) / 1e6;
        sold << Sold{qty, Money::lineFen(qty, line.price)};
        charged[line.goodsId] += line.amountFen * doses;
        stored[line.goodsId] += sold.last().amountFen;
        last[line.goodsId] = i;
    }
    for (auto it = last.cbegin(); it != last.cend(); ++it)
        sold[it.value()].amountFen += charged.value(it.key()) - stored.value(it.key());
    return sold;
}

// The lines, a few per statement: one round trip instead of one per line.
bool insertLines(const QSqlDatabase &db, const QString &proofNo, const QList<TicketDraftLine> &lines,
                 const QList<Sold> &sold, const QString &staff, QString *error)
{
    constexpr qsizetype kChunk = 20;
    for (qsizetype from = 0; from < lines.size(); from += kChunk) {
        const qsizetype n = std::min(kChunk, lines.size() - from);
        QString sql = QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money, "
                                     "F_goodsproofno, F_enddate, F_department) VALUES ");
        for (qsizetype i = 0; i < n; ++i)
            sql += i ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        QSqlQuery &ins = StatementCache::prepared(db, sql);
        for (qsizetype i = from; i < from + n; ++i) {
            const TicketDraftLine &line = lines[i];
            ins.addBindValue(proofNo);
            ins.addBindValue(line.index);
            ins.addBindValue(line.goodsId);
            ins.addBindValue(line.stockId);
            ins.addBindValue(sold[i].qty);
            ins.addBindValue(line.price);
            ins.addBindValue(Money::fromFen(sold[i].amountFen));
            ins.addBindValue(line.batch);
            ins.addBindValue(line.expiry);
            // A line handed over without a salesperson (a prescription) counts for the ticket's.
            ins.addBindValue(line.salesperson.isEmpty() ? staff : line.salesperson);
        }
        if (!exec(ins, QStringLiteral("ticket lines"), error))
            return false;
    }
    return true;
}

// Names the goods of a stock row that holds too little, and by how much.
QString shortStockText(const QSqlDatabase &db, qint64 stockId, double shortBy)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT g.F_spid, g.F_goodsname FROM singprof p JOIN goods g ON g.F_spid = p.F_spid "
                             "WHERE p.F_id = ?"));
    q.addBindValue(stockId);
    QString goods = QStringLiteral("库存ID %1").arg(stockId);
    if (q.exec() && q.next())
        goods = QStringLiteral("%1（编号 %2）").arg(q.value(1).toString().trimmed(), q.value(0).toString());
    return QStringLiteral("%1库存不足，还差 %2").arg(goods, Money::numberText(Money::round2(shortBy)));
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
        if (!model.isPresent(r) || model.goodsId(r) == 0)
            continue;
        const std::optional<double> qty = model.quantity(r);
        if (!qty) {
            *error = QStringLiteral("第%1行的数量不是数字").arg(r + 1);
            return false;
        }
        if (*qty == 0)
            continue;
        const std::optional<double> price = model.price(r);
        const std::optional<qint64> amount = model.amountFen(r);
        if (model.stockId(r) == 0 || !price || !amount) {
            *error = QStringLiteral("第%1行没有库存ID、单价或金额").arg(r + 1);
            return false;
        }
        TicketDraftLine line;
        line.index = r + 1;
        line.goodsId = model.goodsId(r);
        line.stockId = model.stockId(r);
        line.qty = *qty;
        line.price = *price;
        line.amountFen = *amount;
        line.batch = model.text(r, TicketModel::Batch);
        line.expiry = model.text(r, TicketModel::Expiry);
        line.supplierId = model.text(r, TicketModel::Supplier);
        line.salesperson = model.text(r, TicketModel::Salesperson);
        lines << line;
    }
    return true;
}

TicketSaveResult SaveTicket(const TicketDraft &draft, const TicketPayment &payment, QSqlDatabase db)
{
    TicketSaveResult result;
    result.proofNo = draft.proofNo.trimmed();
    QString &error = result.message;
    const std::unique_ptr<Transaction> tx = TicketSteps::begin(!result.proofNo.isEmpty(), db, &error);
    if (!tx)
        return result;
    for (const TicketDraftLine &line : draft.lines) {
        if (line.qty < 0 && !Session::current().mayEnterReturns()) {
            error = QStringLiteral("line %1: a negative quantity needs the retail-return right").arg(line.index);
            result.returnRefused = true;
            return result;
        }
    }
    // Lines hold one dose; several doses sell (and take from stock) that many times as much.
    const int doses = draft.doses > 1 ? draft.doses : 1;
    const QList<Sold> sold = soldLines(draft.lines, doses);
    if (!insertLines(db, result.proofNo, draft.lines, sold, draft.staff, &error))
        return result;

    QList<Stock::Movement> moves;
    for (qsizetype i = 0; i < draft.lines.size(); ++i) {
        const TicketDraftLine &line = draft.lines[i];
        Stock::Movement m;
        m.stockId = line.stockId;
        m.delta = -sold[i].qty;
        m.ledger.proofNo = result.proofNo;
        m.ledger.kind = Stock::Kind::Retail;
        m.ledger.qty = sold[i].qty;
        m.ledger.money = Money::fromFen(sold[i].amountFen);
        m.ledger.date = draft.date;
        m.ledger.goodsId = line.goodsId; // a line whose stock row holds other goods is refused
        m.ledger.supplierId = line.supplierId.trimmed().toLongLong();
        // The ledger names the stock row's own location, taken from the row.
        moves << m;
    }
    const Stock::Negative negative =
        Session::mayStockGoNegative(draft.minusStoresFlag) ? Stock::Negative::Allow : Stock::Negative::Refuse;
    QHash<qint64, double> totals;
    const Stock::StockResult moved =
        Stock::StockService(db).moveRows(moves, Stock::GoodsTotal::Adjust, negative, &totals);
    if (!moved) {
        error = moved.reason;
        result.insufficientStock = moved.insufficient;
        if (moved.insufficient)
            result.shortText = shortStockText(db, moved.stockId, moved.shortBy);
        return result;
    }

    // Each line that leaves its goods below the low-stock mark registers a shortage, as if the
    // lines had been sold one after the other: a line's goods then hold the total afterwards
    // plus what later lines of the same goods take.
    QHash<qint64, double> marks;
    if (!lowMarks(db, totals.keys(), &marks, &error))
        return result;
    for (qsizetype i = 0; i < draft.lines.size() && !marks.isEmpty(); ++i) {
        const qint64 goods = draft.lines[i].goodsId;
        if (!marks.contains(goods))
            continue;
        double after = totals.value(goods);
        for (qsizetype j = i + 1; j < draft.lines.size(); ++j)
            if (draft.lines[j].goodsId == goods)
                after += sold[j].qty;
        if (after < marks.value(goods) && !registerShortage(db, goods, draft.operatorName, &error))
            return result;
    }

    if (!draft.cardNo.trimmed().isEmpty()) {
        // A negative total (a ticket of returns) takes points back.
        if (!TicketSteps::addMemberPoints(db, draft.cardNo, draft.totalFen, &error))
            return result;
    }
    const QString time = ServerTimeText(db);

    if (!TicketSteps::drawSettlementNumber(db, &result.medNo, &error))
        return result;
    QSqlQuery &head = StatementCache::prepared(db, QStringLiteral(
        "INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_money, F_operator, f_time, f_workname, cardno, "
        "f_paystyle, F_zcb, F_gathermoney, F_backmoney, F_cfly, F_hzxm, F_lxdh, F_ys, F_cfsh, F_cfh, medno, "
        "f_dj, f_fs, f_zf, f_jgf) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    using Money::fromFen;
    for (const QVariant &v : QVariantList{result.proofNo, draft.date, draft.staff, fromFen(draft.totalFen),
                                          draft.operatorName, time, draft.shift, draft.cardNo.trimmed(), payment.style,
                                          fromFen(draft.costFen * doses), fromFen(payment.receivedFen),
                                          fromFen(payment.differenceFen), draft.source, draft.patient, draft.phone,
                                          draft.doctor, draft.reviewer, draft.prescriptionNo, result.medNo,
                                          fromFen(draft.perDoseFen), draft.doses, fromFen(draft.doctorFeeFen),
                                          fromFen(draft.processingFeeFen)})
        head.addBindValue(v);
    if (!exec(head, QStringLiteral("ticket head"), &error))
        return result;
    if (!TicketSteps::commit(*tx, &error))
        return result;
    result.ok = true;
    return result;
}
