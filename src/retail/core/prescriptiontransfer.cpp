#include "retail/core/prescriptiontransfer.h"

#include "platform/core/boundquery.h"
#include "platform/core/money.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace PrescriptionTransfer {

namespace {

constexpr double kEpsilon = 1e-9;

// Quantities multiplied or divided by the doses, without the binary noise (3 x 0.1).
double roundQty(double v)
{
    return std::round(v * 1e6) / 1e6;
}

struct StockRow {
    FrontStockRow row;
    double left = 0; // what the row still has for this prescription
};

} // namespace

QString refusedText()
{
    return QStringLiteral("有付数库存不足的商品，不能转入零售单");
}

Result build(const Request &request, const QSqlDatabase &db)
{
    Result result;
    const int d = request.doses;
    if (d < 1) {
        result.status = DbResult::failure(QStringLiteral("doses below 1"));
        return result;
    }
    QSqlQuery q(db);
    if (!runBound(q, QStringLiteral("SELECT m.F_spid, m.F_qty, ") + counterGoodsColumns()
                         + QStringLiteral(" FROM cfm m LEFT JOIN goods g ON g.F_spid = m.F_spid WHERE m.F_cfbh = ? "
                                          "ORDER BY m.f_id"),
                  {request.prescriptionNo}))
        return {DbResult::failure(q.lastError()), {}, {}, {}};
    struct Line {
        CounterGoods goods;
        double perDose = 0;
    };
    QList<Line> lines;
    while (q.next()) {
        Line l;
        l.goods = counterGoodsAt(q, 2);
        l.goods.spid = q.value(0).toLongLong();
        l.perDose = q.value(1).toDouble();
        lines << l;
    }
    // A line of no quantity or less would spread nothing (and sell stock back): it stops the
    // transfer by name.
    for (const Line &l : lines)
        if (!(l.perDose > kEpsilon))
            result.badLines << badLineText(l.goods.spid);
    if (!result.badLines.isEmpty())
        return result;
    const auto shortOf = [](qint64 id) { return QString::number(id) + QStringLiteral("库存数量不足"); };
    for (const Line &l : lines)
        if (l.goods.totalQty + kEpsilon < roundQty(d * l.perDose))
            result.shortages << shortOf(l.goods.spid);
    if (!result.shortages.isEmpty())
        return result;

    CounterTicket &t = result.ticket;
    t.cardNo = request.cardNo;
    t.memberName = request.memberName;
    t.memberBalance = request.memberBalance;
    t.doses = d;
    t.doctor = request.doctor;
    t.doctorFeeFen = request.doctorFeeFen;
    t.processingFeeFen = request.processingFeeFen;
    t.source = request.source;
    t.patient = request.patient;
    t.prescriptionNo = request.prescriptionNo;

    // What each stock row still has, shared by lines of the same goods.
    QHash<qint64, QList<StockRow>> rowsOf;
    for (const Line &l : lines) {
        if (!rowsOf.contains(l.goods.spid)) {
            // Rejected goods are never sold; every other location gives, earliest expiry first.
            if (!runBound(q, QStringLiteral("SELECT s.F_id, s.F_storeloc, s.F_goodsproofno, s.F_enddate, s.F_ksid, s.F_qty, "
                                            "s.F_price FROM singprof s LEFT JOIN storeloc l ON l.F_storeloc = s.F_storeloc "
                                            "WHERE s.F_spid = ? AND s.F_qty > 0 "
                                            "AND (l.F_loctype IS NULL OR l.F_loctype <> '不合格品库') "
                                            "ORDER BY s.F_enddate, s.F_id"),
                          {l.goods.spid}))
                return {DbResult::failure(q.lastError()), {}, {}, {}};
            QList<StockRow> rows;
            while (q.next()) {
                StockRow s;
                s.row.id = q.value(0).toLongLong();
                s.row.storeloc = q.value(1).toString();
                s.row.batch = q.value(2).toString();
                s.row.expiry = q.value(3).toString();
                s.row.supplierId = q.value(4).toString();
                s.row.qty = q.value(5).toDouble();
                s.row.price = q.value(6).toDouble();
                s.left = s.row.qty;
                rows << s;
            }
            rowsOf.insert(l.goods.spid, rows);
        }
        // The quantity of all doses is spread over the rows; each piece goes to the counter as
        // its share of one dose, and the save multiplies it back by the doses.
        QList<StockRow> &rows = rowsOf[l.goods.spid];
        const double price = l.goods.salePrice(request.memberPrices);
        double remaining = roundQty(d * l.perDose);
        QList<CounterTicketLine> taken;
        for (StockRow &s : rows) {
            if (remaining <= kEpsilon)
                break;
            if (s.left <= kEpsilon)
                continue;
            const double take = std::min(remaining, s.left);
            CounterTicketLine c;
            c.goods = l.goods;
            c.stock = s.row;
            c.frontStockQty = l.goods.totalQty;
            c.qty = take / d;
            c.price = price;
            c.amountFen = Money::lineFen(c.qty, price);
            taken << c;
            s.left = roundQty(s.left - take);
            remaining = roundQty(remaining - take);
        }
        if (remaining > kEpsilon || taken.isEmpty()) {
            result.shortages << shortOf(l.goods.spid);
            continue;
        }
        // The pieces of a spread line charge per dose what the whole line charges: each piece
        // rounded on its own would add a fen per piece and dose.
        qint64 before = 0;
        for (qsizetype i = 0; i + 1 < taken.size(); ++i)
            before += taken[i].amountFen;
        taken.last().amountFen = Money::lineFen(l.perDose, price) - before;
        t.lines << taken;
    }
    if (!result.shortages.isEmpty()) {
        t.lines.clear();
        return result;
    }
    qint64 perDoseFen = 0;
    for (const CounterTicketLine &l : t.lines)
        perDoseFen += l.amountFen;
    t.totalFen = perDoseFen * d + t.doctorFeeFen + t.processingFeeFen;
    return result;
}

QString badLineText(qint64 goodsId)
{
    return QString::number(goodsId) + QStringLiteral("的处方数量必须大于0");
}

} // namespace PrescriptionTransfer
