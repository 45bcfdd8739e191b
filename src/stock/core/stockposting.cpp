/*
 * Applies stock movements to stock rows (singprof), goods totals and the ledger (storeacnt), and
 * posts audited purchase documents. Each public method opens its own Transaction, so the calls
 * nest. moveRow and countRow run through moveRows. createRow and moveRows end by writing ledger
 * rows through insertLedgerRows. postPurchaseDocument calls createRow for each receipt line, and
 * returnMovements then moveRows for each return line, all inside one outer transaction. Quantities
 * change relative to the stored value, in millionth steps through RelativeUpdate. Ledger rows take
 * any missing supplier, batch, expiry or location from the stock row they touch.
 */
#include "stock/core/stockposting.h"

#include "app/core/services.h"
#include "platform/core/money.h"
#include "platform/core/relativeupdate.h"
#include "platform/core/statementcache.h"
#include "platform/core/transaction.h"

#include <QDate>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace Stock {

namespace {

// A stock row gone (sold off and removed, or never there: a line without a stock id).
QString noRow(qint64 stockId)
{
    // Stock id 0 gets its own text, since there is no row to name.
    return stockId == 0 ? QStringLiteral("没有库存id") : QStringLiteral("库存id%1已不存在").arg(stockId);
}

QVariant idOrNull(qint64 id)
{
    // A zero id becomes a typed null, so the column stores NULL rather than 0.
    return id != 0 ? QVariant(id) : QVariant(QMetaType::fromType<qint64>());
}

QString describe(const QSqlQuery &q)
{
    return q.lastError().text();
}

// The stock-in record's number; the counter joins the posting's transaction.
QString drawStockInNumber(const QSqlDatabase &db)
{
    return NextDocumentNumber(QStringLiteral("storein"), db);
}

struct PurchaseLine {
    int index = 0;
    qint64 goodsId = 0;
    double qty = 0;
    double price = 0;
    double money = 0;
    QString remark;
    QString location;
    QString batchNo;
    QString expiry;
    qint64 stockId = 0; // 0: none
};

// Changes a goods' total by delta and reads it back.
bool adjustGoodsTotal(const QSqlDatabase &db, qint64 goodsId, double delta, double *total, QString *error)
{
    // RETURNING F_qty gives back the new total in the same round trip. A goods id with no row
    // returns no row rather than an error.
    static const QString sql = QStringLiteral("UPDATE goods SET ") + RelativeUpdate::addQty(QStringLiteral("F_qty"))
                               + QStringLiteral(" WHERE F_spid = ? RETURNING F_qty");
    QSqlQuery &q = StatementCache::prepared(db, sql);
    // The delta is bound as millionth steps, the unit addQty adds to F_qty.
    q.addBindValue(RelativeUpdate::qtySteps(delta));
    q.addBindValue(goodsId);
    if (!q.exec()) {
        *error = QStringLiteral("goods total: ") + describe(q);
        return false;
    }
    if (!q.next()) {
        *error = QStringLiteral("goods %1 does not exist").arg(goodsId);
        return false;
    }
    if (total)
        *total = q.value(0).toDouble();
    q.finish();
    return true;
}

} // namespace

StockService::StockService(QSqlDatabase db) : mDb(std::move(db)) {}

QString StockService::today()
{
    // The local date as yyyy-MM-dd text, the form written to F_date and F_jrdate.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

bool StockService::insertLedger(const LedgerRow &l, qint64 stockId, QString *error)
{
    // A single row goes through the batched insert as a chunk of one.
    return insertLedgerRows({{l, stockId}}, error);
}

bool StockService::insertLedgerRows(const QList<std::pair<LedgerRow, qint64>> &rows, QString *error)
{
    // A few rows per statement: one round trip instead of one per row.
    constexpr qsizetype kChunk = 20;
    for (qsizetype from = 0; from < rows.size(); from += kChunk) {
        // For 45 rows the chunks are 20, 20 and 5. The last chunk builds its own statement text
        // with five value tuples.
        const qsizetype n = std::min(kChunk, rows.size() - from);
        QString sql = QStringLiteral(
            "INSERT INTO storeacnt (f_proofno, F_spid, F_qty, F_money, F_ksid, f_goodsproofno, f_enddate,"
            " F_kcid, F_storeloc, F_iostyle, F_date, F_remark, clr, f_clspid) VALUES ");
        for (qsizetype i = 0; i < n; ++i)
            sql += i ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The texts differ only by chunk size, so one call hands StatementCache at most two
        // distinct statements: the full chunk and the remainder.
        QSqlQuery &q = StatementCache::prepared(mDb, sql);
        for (qsizetype i = from; i < from + n; ++i) {
            const LedgerRow &l = rows[i].first;
            q.addBindValue(l.proofNo);
            q.addBindValue(l.goodsId);
            q.addBindValue(l.qty);
            q.addBindValue(l.money);
            q.addBindValue(idOrNull(l.supplierId));
            q.addBindValue(l.batchNo);
            q.addBindValue(l.expiry);
            // The stock id comes from the pair, not from the LedgerRow.
            q.addBindValue(rows[i].second);
            q.addBindValue(l.location);
            q.addBindValue(l.kind);
            q.addBindValue(l.date);
            q.addBindValue(l.remark);
            q.addBindValue(l.clr);
            q.addBindValue(idOrNull(l.splitGoodsId));
        }
        // Chunks already inserted are not removed here. They stay in the enclosing transaction.
        if (!q.exec()) {
            *error = QStringLiteral("ledger row: ") + describe(q);
            return false;
        }
    }
    return true;
}

bool StockService::adjustGoods(qint64 goodsId, double delta, QString *error)
{
    // No read-back is needed, so the total pointer is null.
    return adjustGoodsTotal(mDb, goodsId, delta, nullptr, error);
}

StockResult StockService::createRow(const NewStockRow &row, LedgerRow ledger, GoodsTotal goods)
{
    StockResult r;
    Transaction tx(mDb);
    if (!tx.isActive()) {
        r.reason = tx.error();
        return r;
    }
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral(
        "INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_money, F_goodsproofno, F_enddate,"
        " F_ksid, F_jrdate, F_hjh, F_proofno, F_remark)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING F_id"));
    q.addBindValue(row.goodsId);
    q.addBindValue(row.location);
    q.addBindValue(row.qty);
    q.addBindValue(row.price);
    q.addBindValue(row.money);
    q.addBindValue(row.batchNo);
    q.addBindValue(row.expiry);
    q.addBindValue(idOrNull(row.supplierId));
    q.addBindValue(row.entryDate);
    q.addBindValue(row.shelf);
    q.addBindValue(row.proofNo);
    q.addBindValue(row.remark);
    // RETURNING F_id gives the new row's id, which becomes the ledger row's F_kcid and the
    // result's stockId.
    if (!q.exec() || !q.next()) {
        r.reason = QStringLiteral("stock row: ") + describe(q);
        return r;
    }
    const qint64 id = q.value(0).toLongLong();
    q.finish();

    // With Adjust the new row's quantity is added to the goods total. Any other value leaves the
    // total alone.
    if (goods == GoodsTotal::Adjust && !adjustGoods(row.goodsId, row.qty, &r.reason))
        return r;

    // An empty ledger goods id is filled from the row. A different one is refused, so the ledger
    // never names goods other than the row's.
    if (ledger.goodsId == 0)
        ledger.goodsId = row.goodsId;
    if (ledger.goodsId != row.goodsId) {
        r.reason = QStringLiteral("ledger row names goods %1, the stock row holds %2").arg(ledger.goodsId).arg(row.goodsId);
        return r;
    }
    // Each zero or empty ledger field takes the stock row's value. For example, a ledger row
    // without a batch gets the row's batch number.
    if (ledger.supplierId == 0)
        ledger.supplierId = row.supplierId;
    if (ledger.batchNo.isEmpty())
        ledger.batchNo = row.batchNo;
    if (ledger.expiry.isEmpty())
        ledger.expiry = row.expiry;
    if (ledger.location.isEmpty())
        ledger.location = row.location;
    if (!insertLedger(ledger, id, &r.reason))
        return r;

    // An empty transaction error still yields a reason text.
    if (!tx.commit()) {
        r.reason = tx.error().isEmpty() ? QStringLiteral("the transaction failed") : tx.error();
        return r;
    }
    r.ok = true;
    r.stockId = id;
    return r;
}

StockResult StockService::moveRow(qint64 stockId, double delta, LedgerRow ledger, GoodsTotal goods,
                                  Negative negative)
{
    // A single movement through moveRows, so it shares that method's lock order, negative check
    // and ledger insert.
    return moveRows({Movement{stockId, delta, std::move(ledger)}}, goods, negative);
}

StockResult StockService::countRow(qint64 stockId, double counted, double price, LedgerRow ledger, double *present)
{
    StockResult r;
    r.stockId = stockId;
    Transaction tx(mDb);
    if (!tx.isActive()) {
        r.reason = tx.error();
        return r;
    }
    // A no-op update takes the row lock before the read, so no till changes the row between
    // the read and the move.
    QSqlQuery &q = StatementCache::prepared(
        mDb, QStringLiteral("UPDATE singprof SET F_qty = F_qty WHERE F_id = ? RETURNING F_qty"));
    q.addBindValue(stockId);
    if (!q.exec()) {
        r.reason = QStringLiteral("stock row: ") + describe(q);
        return r;
    }
    if (!q.next()) {
        q.finish();
        r.reason = QStringLiteral("stock row %1 does not exist").arg(stockId);
        r.userText = noRow(stockId);
        return r;
    }
    // The quantity read under the lock, not the book quantity a count sheet showed.
    const double now = q.value(0).toDouble();
    q.finish();
    // Counting 8 on a row that now holds 10 gives a delta of -2. At a price of 3.5, the money is
    // -7, rounded by Money::atFen.
    const double delta = counted - now;
    ledger.kind = Kind::Stocktaking;
    ledger.qty = delta;
    ledger.money = Money::atFen(delta * price);
    // moveRow opens its own nested Transaction. This outer one holds the lock from the read
    // through the move.
    r = moveRow(stockId, delta, std::move(ledger));
    if (!r)
        return r;
    if (!tx.commit()) {
        r.ok = false;
        r.reason = tx.error();
        return r;
    }
    // present is written only after a successful commit, and holds the quantity the move started
    // from.
    if (present)
        *present = now;
    return r;
}

StockResult StockService::moveRows(const QList<Movement> &moves, GoodsTotal goods, Negative negative,
                                   QHash<qint64, double> *goodsTotals)
{
    StockResult r;
    Transaction tx(mDb);
    if (!tx.isActive()) {
        r.reason = tx.error();
        return r;
    }
    // Rows, then goods, each in the order of their ids: every workstation takes the row locks in
    // the same order.
    QList<qsizetype> order(moves.size());
    // order holds the movements' indexes sorted by stock id. stable_sort keeps the given order for
    // two movements on the same row.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return moves[a].stockId < moves[b].stockId; });
    // ledgers is indexed by original position, so ledger rows are inserted in the caller's order
    // even though rows are updated in id order.
    QList<std::pair<LedgerRow, qint64>> ledgers(moves.size());
    // The std::map sums the deltas per goods and iterates in ascending goods id, which gives the
    // goods locks their fixed order.
    std::map<qint64, double> goodsDelta;
    for (qsizetype i : order) {
        const Movement &m = moves[i];
        // Set before each update, so a failure reports the row it stopped on.
        r.stockId = m.stockId;
        const bool refuseNegative = negative == Negative::Refuse && m.delta < 0;
        // In millionths, as quantities are kept: a row holding exactly what is taken passes, and
        // the stored quantity carries no binary tail into the next movement.
        const qint64 steps = RelativeUpdate::qtySteps(m.delta);
        const QString qty = QStringLiteral("F_qty");
        // With refuseNegative, the WHERE clause also requires the stored steps plus the delta
        // steps to stay at zero or above. A row holding 5 with a delta of -6 then matches nothing
        // and returns no row.
        QSqlQuery &q = StatementCache::prepared(
            mDb, QStringLiteral("UPDATE singprof SET ") + RelativeUpdate::addQty(qty) + QStringLiteral(" WHERE F_id = ?")
                     + (refuseNegative ? QStringLiteral(" AND ") + RelativeUpdate::qtyStepsOf(qty) + QStringLiteral(" + ? >= 0")
                                       : QString())
                     + QStringLiteral(" RETURNING F_spid, F_ksid, F_goodsproofno, F_enddate, F_storeloc"));
        // The binds follow the placeholders: the step delta, the id, then the delta again for the
        // check.
        q.addBindValue(steps);
        q.addBindValue(m.stockId);
        if (refuseNegative)
            q.addBindValue(steps);
        if (!q.exec()) {
            r.reason = QStringLiteral("stock row: ") + describe(q);
            return r;
        }
        // No returned row means either that the row is gone or that the check refused it. A second
        // read tells the two apart.
        if (!q.next()) {
            q.finish();
            QSqlQuery &exists = StatementCache::prepared(mDb, QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"));
            exists.addBindValue(m.stockId);
            if (refuseNegative && exists.exec() && exists.next()) {
                r.insufficient = true;
                // shortBy is the quantity taken less what the row holds: taking 6 from a row of 5
                // gives 1.
                r.shortBy = -m.delta - exists.value(0).toDouble();
                r.reason = QStringLiteral("stock row %1 holds %2, less than %3")
                               .arg(m.stockId)
                               .arg(exists.value(0).toDouble())
                               .arg(-m.delta);
            } else {
                r.reason = QStringLiteral("stock row %1 does not exist").arg(m.stockId);
                r.userText = noRow(m.stockId);
            }
            exists.finish();
            return r;
        }
        const qint64 rowGoods = q.value(0).toLongLong();
        LedgerRow ledger = m.ledger;
        // A line whose goods differ from its stock row's would move one goods' stock and another's
        // total.
        if (ledger.goodsId != 0 && ledger.goodsId != rowGoods) {
            r.reason = QStringLiteral("stock row %1 holds goods %2, not %3").arg(m.stockId).arg(rowGoods).arg(ledger.goodsId);
            r.userText = QStringLiteral("编号%1与库存id%2的商品(编号%3)不符").arg(ledger.goodsId).arg(m.stockId).arg(rowGoods);
            q.finish();
            return r;
        }
        // From here on the ledger names the row's goods, even when the movement gave none.
        ledger.goodsId = rowGoods;
        if (ledger.supplierId == 0)
            ledger.supplierId = q.value(1).toLongLong();
        if (ledger.batchNo.isEmpty())
            ledger.batchNo = q.value(2).toString();
        if (ledger.expiry.isEmpty())
            ledger.expiry = q.value(3).toString();
        if (ledger.location.isEmpty())
            ledger.location = q.value(4).toString();
        q.finish();
        ledgers[i] = {ledger, m.stockId};
        // Summed per goods, so two movements of one goods make a single total update.
        goodsDelta[rowGoods] += m.delta;
    }
    // Totals change only after every row has moved, in ascending goods id.
    if (goods == GoodsTotal::Adjust) {
        for (const auto &[goodsId, delta] : goodsDelta) {
            double total = 0;
            if (!adjustGoodsTotal(mDb, goodsId, delta, &total, &r.reason))
                return r;
            // goodsTotals receives each changed goods' new total, as read back.
            if (goodsTotals)
                goodsTotals->insert(goodsId, total);
        }
    }
    // Inserted only after every movement has passed its checks, so a refused movement writes no
    // ledger row.
    if (!insertLedgerRows(ledgers, &r.reason))
        return r;

    if (!tx.commit()) {
        r.reason = tx.error().isEmpty() ? QStringLiteral("the transaction failed") : tx.error();
        return r;
    }
    r.ok = true;
    return r;
}

StockResult StockService::copyOfRow(qint64 stockId, NewStockRow *out, double *qty)
{
    StockResult r;
    r.stockId = stockId;
    // A plain read with no lock. Callers that take stock recheck the quantity under the row lock
    // in moveRows.
    QSqlQuery &q = StatementCache::prepared(
        mDb, QStringLiteral("SELECT F_spid, F_storeloc, F_price, F_goodsproofno, F_enddate, F_ksid, F_jrdate, F_proofno, F_qty"
                            " FROM singprof WHERE F_id = ?"));
    q.addBindValue(stockId);
    if (!q.exec()) {
        r.reason = QStringLiteral("stock row: ") + describe(q);
        return r;
    }
    if (!q.next()) {
        r.reason = QStringLiteral("stock row %1 does not exist").arg(stockId);
        return r;
    }
    // Quantity, money, shelf and remark are not copied into the row. The quantity goes out only
    // through qty.
    NewStockRow row;
    row.goodsId = q.value(0).toLongLong();
    row.location = q.value(1).toString();
    row.price = q.value(2).toDouble();
    row.batchNo = q.value(3).toString();
    row.expiry = q.value(4).toString();
    row.supplierId = q.value(5).toLongLong();
    row.entryDate = q.value(6).toString();
    row.proofNo = q.value(7).toString();
    if (qty)
        *qty = q.value(8).toDouble();
    q.finish();
    *out = row;
    r.ok = true;
    return r;
}

QString StockService::returnMovements(qint64 stockId, double qty, const LedgerRow &ledger, QList<Movement> *moves,
                                     double *missing)
{
    NewStockRow own;
    double held = 0;
    const StockResult read = copyOfRow(stockId, &own, &held);
    if (!read)
        return read.reason;
    // take splits the line's money in proportion to the part taken, rounded by Money::round2. For
    // example, a return of 10 worth 50.00 that takes 4 from one row books 20.00 there. A quantity
    // near zero books 0.
    auto take = [&](qint64 id, double part, bool ownRow) {
        Movement m;
        m.stockId = id;
        m.delta = -part;
        m.ledger = ledger;
        m.ledger.qty = part;
        m.ledger.money = std::abs(qty) < 1e-9 ? 0 : Money::round2(ledger.money * part / qty);
        if (!ownRow)
            m.ledger.location.clear(); // where that row is kept
        moves->append(m);
    };
    *missing = 0;
    // A non-positive quantity, or a row holding enough to within a millionth, is taken whole from
    // its own row. For example, 9.9999995 held for a return of 10 passes.
    if (qty <= 0 || held >= qty - 1e-6) {
        take(stockId, qty, true);
        return QString();
    }
    double need = qty;
    // Whatever the own row still holds goes first; the rest is sought in sibling rows.
    if (held > 1e-9) {
        take(stockId, held, true);
        need -= held;
    }
    // Sibling rows are other rows with the same goods, batch, supplier and location that still
    // hold stock, taken in id order. COALESCE makes a null compare equal to an empty text or to 0.
    QSqlQuery &q = StatementCache::prepared(
        mDb, QStringLiteral("SELECT F_id, F_qty FROM singprof WHERE F_spid = ? AND COALESCE(F_goodsproofno, '') = ?"
                            " AND COALESCE(F_ksid, 0) = ? AND COALESCE(F_storeloc, '') = ? AND F_id <> ? AND F_qty > 0"
                            " ORDER BY F_id"));
    q.addBindValue(own.goodsId);
    q.addBindValue(own.batchNo);
    q.addBindValue(own.supplierId);
    q.addBindValue(own.location);
    q.addBindValue(stockId);
    if (!q.exec())
        return QStringLiteral("stock rows of the batch: ") + describe(q);
    // All rows are read and the statement finished before any movement is built.
    QList<std::pair<qint64, double>> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toDouble()});
    q.finish();
    // If 6 is still needed and the siblings hold 4 and 5, the loop takes 4, then 2, and nothing is
    // left missing.
    for (const auto &[id, has] : rows) {
        if (need <= 1e-9)
            break;
        const double part = std::min(need, has);
        take(id, part, false);
        need -= part;
    }
    *missing = need > 1e-9 ? need : 0;
    return QString();
}

PostingResult StockService::postPurchaseDocument(const QString &proofNoText, const QString &currentUser,
                                                 const QHash<int, QString> &shelves)
{
    PostingResult r;
    const QString proofNo = proofNoText.trimmed();
    // The outer transaction. createRow and moveRows open theirs inside it.
    Transaction tx(mDb);
    if (!tx.isActive()) {
        r.reason = tx.error();
        return r;
    }
    auto fail = [&](const QString &reason) {
        r.status = PostingResult::Failed;
        r.reason = reason;
        r.stockInNumber.clear();
        return r; // tx rolls back (or dooms the caller's transaction) when it goes out of scope
    };

    // First step: claim the document. Only one transaction can turn the flag from 0 to 1; a
    // second one waits for the first and then finds nothing to claim.
    {
        QSqlQuery q(mDb);
        q.prepare(QStringLiteral("UPDATE proofs SET F_transflag = 1 WHERE F_proofno = ? AND F_transflag = 0"
                                 " AND f_checkflag = 1 AND f_proofflag IN (1, -1)"));
        q.addBindValue(proofNo);
        if (!q.exec())
            return fail(QStringLiteral("claiming the document: ") + describe(q));
        // If no row was affected, the document cannot be claimed. The follow-up read gives the
        // reason, checked in this order: not found, already posted, not audited, wrong kind.
        if (q.numRowsAffected() != 1) {
            QSqlQuery why(mDb);
            why.prepare(QStringLiteral("SELECT F_transflag, f_checkflag, f_proofflag FROM proofs WHERE F_proofno = ?"));
            why.addBindValue(proofNo);
            if (!why.exec())
                return fail(describe(why));
            if (!why.next()) {
                r.status = PostingResult::NotFound;
                r.reason = QStringLiteral("document %1 does not exist").arg(proofNo);
            } else if (why.value(0).toInt() != 0) {
                r.status = PostingResult::AlreadyPosted;
                r.reason = QStringLiteral("document %1 is already posted").arg(proofNo);
            } else if (why.value(1).toInt() != 1) {
                r.status = PostingResult::NotAudited;
                r.reason = QStringLiteral("document %1 is not audited").arg(proofNo);
            } else {
                r.status = PostingResult::NotPostable;
                r.reason = QStringLiteral("document %1 of kind %2 has no stock effect").arg(proofNo, why.value(2).toString());
            }
            // These outcomes return without fail and keep their own status. The claim changed
            // nothing.
            return r;
        }
    }

    // Kind and supplier are read after the claim. The supplier goes onto every new stock row and
    // every ledger row.
    int kind = 0;
    qint64 supplier = 0;
    {
        QSqlQuery q(mDb);
        q.prepare(QStringLiteral("SELECT f_proofflag, f_ksid FROM proofs WHERE F_proofno = ?"));
        q.addBindValue(proofNo);
        if (!q.exec() || !q.next())
            return fail(QStringLiteral("reading the document: ") + describe(q));
        kind = q.value(0).toInt();
        supplier = q.value(1).toLongLong();
    }

    const QString number = drawStockInNumber(mDb);
    // An empty number fails before anything is written for the stock-in record.
    if (number.isEmpty())
        return fail(QStringLiteral("no stock-in number could be drawn"));
    const QString date = today();

    // The stock-in record copies the document as it stands before the posting, so its
    // acceptance lines keep an empty stock id.
    {
        QSqlQuery q(mDb);
        q.prepare(QStringLiteral(
            "INSERT INTO storeproofs (F_proofno, F_ksid, F_staff, F_money, f_proofflag, f_linkproofno, f_date, f_operator)"
            " SELECT ?, f_ksid, F_staff, F_allmoney, f_proofflag, F_proofno, ?, ? FROM proofs WHERE F_proofno = ?"));
        q.addBindValue(number);
        q.addBindValue(date);
        q.addBindValue(currentUser);
        q.addBindValue(proofNo);
        if (!q.exec())
            return fail(QStringLiteral("stock-in record: ") + describe(q));
        q.prepare(QStringLiteral(
            "INSERT INTO storeproofm (f_proofno, f_index, f_spid, f_storeloc, f_goodsproofno, f_enddate, f_qty,"
            " f_price, f_money, f_kcid)"
            " SELECT ?, F_index, F_spid, f_storeloc, f_goodsproofno, f_enddate, F_qty, F_taxprice, F_taxmoney, F_kcid"
            " FROM proofm WHERE f_proofno = ?"));
        q.addBindValue(number);
        q.addBindValue(proofNo);
        if (!q.exec())
            return fail(QStringLiteral("stock-in record lines: ") + describe(q));
    }

    QList<PurchaseLine> lines;
    {
        QSqlQuery q(mDb);
        q.prepare(QStringLiteral("SELECT F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_remark, f_storeloc,"
                                 " f_goodsproofno, f_enddate, F_kcid FROM proofm WHERE f_proofno = ? ORDER BY F_index"));
        q.addBindValue(proofNo);
        if (!q.exec())
            return fail(QStringLiteral("reading the lines: ") + describe(q));
        while (q.next()) {
            PurchaseLine l;
            l.index = q.value(0).toInt();
            l.goodsId = q.value(1).toLongLong();
            l.qty = q.value(2).toDouble();
            l.price = q.value(3).toDouble();
            l.money = q.value(4).toDouble();
            l.remark = q.value(5).toString();
            l.location = q.value(6).toString();
            l.batchNo = q.value(7).toString();
            l.expiry = q.value(8).toString();
            // A null F_kcid becomes 0, which a return line refuses below.
            l.stockId = q.value(9).isNull() ? 0 : q.value(9).toLongLong();
            lines.append(l);
        }
    }

    for (const PurchaseLine &l : lines) {
        // A line whose quantity is within 1e-9 of zero has no stock effect and writes nothing.
        if (std::abs(l.qty) < 1e-9)
            continue;
        LedgerRow ledger;
        ledger.proofNo = proofNo;
        ledger.qty = l.qty;
        ledger.money = l.money;
        ledger.date = date;
        ledger.goodsId = l.goodsId;
        ledger.supplierId = supplier;
        ledger.batchNo = l.batchNo;
        ledger.expiry = l.expiry;
        ledger.location = l.location;

        // Kind 1 creates a new stock row. The claim admits only kinds 1 and -1, so any other line
        // here is a return.
        if (kind == 1) {
            ledger.kind = Kind::Receipt;
            NewStockRow row;
            row.goodsId = l.goodsId;
            row.location = l.location;
            row.qty = l.qty;
            row.price = l.price;
            row.money = l.money;
            row.batchNo = l.batchNo;
            row.expiry = l.expiry;
            row.supplierId = supplier;
            row.entryDate = date;
            // An index with no typed shelf gets an empty shelf.
            row.shelf = shelves.value(l.index);
            row.proofNo = proofNo;
            row.remark = l.remark;
            const StockResult created = createRow(row, ledger);
            if (!created)
                return fail(QStringLiteral("line %1: %2").arg(l.index).arg(created.reason));

            QSqlQuery q(mDb);
            // The goods' purchase price becomes this line's tax price. When several lines carry
            // the same goods, the last line in F_index order wins.
            q.prepare(QStringLiteral("UPDATE goods SET F_buyprice = ? WHERE F_spid = ?"));
            q.addBindValue(l.price);
            q.addBindValue(l.goodsId);
            if (!q.exec())
                return fail(QStringLiteral("line %1: purchase price: %2").arg(l.index).arg(describe(q)));
            // The new stock id is written back to the line. The match on index and goods must hit
            // exactly one line.
            q.prepare(QStringLiteral("UPDATE proofm SET F_kcid = ? WHERE f_proofno = ? AND F_index = ? AND F_spid = ?"));
            q.addBindValue(created.stockId);
            q.addBindValue(proofNo);
            q.addBindValue(l.index);
            q.addBindValue(l.goodsId);
            if (!q.exec() || q.numRowsAffected() != 1)
                return fail(QStringLiteral("line %1: stock id: %2").arg(l.index).arg(describe(q)));
        } else {
            if (l.stockId == 0)
                return fail(QStringLiteral("return line %1 names no stock row").arg(l.index));
            ledger.kind = Kind::PurchaseReturn;
            // A return never takes a batch below zero: it cannot send back what is no longer there.
            // What its own row no longer holds may come from rows of the same batch and supplier
            // kept at the same location (stock transferred back there).
            QList<Movement> moves;
            double missing = 0;
            // Reads the named row and may spread the return over sibling rows. Each movement has a
            // negative delta for a positive quantity.
            const QString why = returnMovements(l.stockId, l.qty, ledger, &moves, &missing);
            if (!why.isEmpty())
                return fail(QStringLiteral("line %1: %2").arg(l.index).arg(why));
            // fail sets the status and reason and returns a copy, so the short line and amount are
            // set on r afterwards.
            if (missing > 1e-9) {
                fail(QStringLiteral("line %1: the batch holds %2 less than the return").arg(l.index).arg(missing));
                r.shortLine = l.index;
                r.shortBy = missing;
                return r;
            }
            // Refuse rechecks each row under its lock, because the quantities returnMovements read
            // may have changed. Adjust lowers the goods totals as well.
            const StockResult moved = moveRows(moves, GoodsTotal::Adjust, Negative::Refuse);
            if (!moved) {
                fail(QStringLiteral("line %1: %2").arg(l.index).arg(moved.reason));
                if (moved.insufficient) {
                    r.shortLine = l.index;
                    r.shortBy = moved.shortBy;
                }
                return r;
            }
        }
    }

    // The claim, the stock-in record and every line are committed here together. Under
    // StockInAudit::post, that function's own commit still follows.
    if (!tx.commit())
        return fail(tx.error().isEmpty() ? QStringLiteral("the transaction failed") : tx.error());
    r.status = PostingResult::Posted;
    r.stockInNumber = number;
    return r;
}

} // namespace Stock
