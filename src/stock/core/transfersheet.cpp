/*
 * Carries out a transfer sheet's audit on stock in two passes through one StockService on the
 * caller's connection. The first pass takes every non-zero line's quantity out of its source row
 * in a single moveRows call, refusing any row that would go negative and leaving goods totals
 * alone. The second pass creates a row at the in-location for each such line, copied from its
 * source row. The whole take runs first, so a shortage refuses the sheet before any new row is
 * created.
 */
#include "stock/core/transfersheet.h"

#include "stock/core/stockposting.h"

namespace TransferSheet {

QString locationProblem(const QString &out, const QString &in)
{
    if (in.trimmed().isEmpty())
        return NoInLocation;
    // The comparison is trimmed and case-insensitive, so "A1 " and "a1" count as one location.
    if (in.trimmed().compare(out.trimmed(), Qt::CaseInsensitive) == 0)
        return SameLocation;
    return QString();
}

DbResult moveStock(const QSqlDatabase &db, const QString &number, const QString &date, const QString &out,
                   const QString &in, const QList<Line> &lines)
{
    const QString problem = locationProblem(out, in);
    if (!problem.isEmpty())
        return DbResult::refusal(problem);
    Stock::StockService stock(db);
    QList<Stock::Movement> moves;
    for (const Line &l : lines) {
        // Zero-quantity lines are skipped in both passes, so the two loops handle the same lines.
        if (l.qty == 0)
            continue;
        Stock::Movement m;
        m.stockId = l.stockId;
        m.delta = -l.qty;
        m.ledger.proofNo = number;
        m.ledger.kind = Stock::Kind::Transfer;
        m.ledger.qty = l.qty;
        m.ledger.money = l.money;
        m.ledger.date = date;
        m.ledger.goodsId = l.goodsId; // a line whose goods is not its row's is refused
        // The location is left to the row: the ledger names where the stock really was.
        moves.append(m);
    }
    if (moves.isEmpty())
        return DbResult::success();
    // Keep leaves goods totals unchanged, since stock only changes place. The insufficient flag
    // separates a stock refusal, reported with MoreThanStock, from a database failure.
    const Stock::StockResult taken = stock.moveRows(moves, Stock::GoodsTotal::Keep, Stock::Negative::Refuse);
    if (!taken)
        return taken.insufficient ? DbResult::refusal(MoreThanStock, taken.reason) : DbResult::failure(taken.reason);

    for (const Line &l : lines) {
        if (l.qty == 0)
            continue;
        Stock::NewStockRow row;
        // This read comes after the take and runs in the same transaction. The quantity is not
        // requested; only the copied identity fields are used.
        const Stock::StockResult read = stock.copyOfRow(l.stockId, &row);
        if (!read)
            return DbResult::failure(read.reason);
        row.location = in.trimmed();
        row.qty = l.qty;
        row.price = l.price;
        row.money = l.money;
        row.shelf = l.shelf;
        row.proofNo = number;
        Stock::LedgerRow ledger;
        ledger.proofNo = number;
        ledger.kind = Stock::Kind::Transfer;
        ledger.qty = l.qty;
        ledger.money = l.money;
        ledger.date = date;
        // The ledger leaves goods, batch, supplier and location empty, so StockService fills them
        // from the new row at `in`.
        const Stock::StockResult made = stock.createRow(row, ledger, Stock::GoodsTotal::Keep);
        if (!made)
            return DbResult::failure(made.reason);
    }
    return DbResult::success();
}

} // namespace TransferSheet
