/*
 * Reads stock rows for a stock count sheet and posts the counted quantities. load() lists a
 * location's rows holding stock, narrowed by optional supplier, category and shelf filters.
 * lookup() resolves a typed code or id to one stock row, or to a pick list when two or more rows
 * match. post() runs each counted line through countRow, writes the present quantity and the
 * difference money back to the sheet line, then sets the head total to the sum of those line
 * amounts.
 */
#include "stock/core/stockcount.h"
#include "platform/core/linerefusal.h"

#include "app/core/services.h"
#include "platform/core/money.h"
#include "platform/core/statementcache.h"
#include "refdata/core/goodstext.h"
#include "stock/core/stockposting.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace StockCount {

namespace {

// The column order is what rowFrom reads by index: goods id at 0, the goods texts at 1 to 4, then
// stock id, batch, expiry, quantity, price and supplier at 5 to 10.
const QString kRowColumns = QStringLiteral(
    "s.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsarea, g.F_goodsunit, s.F_id, s.F_goodsproofno, "
    "s.F_enddate, s.F_qty, s.F_price, s.F_ksid");
const QString kFrom = QStringLiteral(" FROM singprof s LEFT JOIN goods g ON g.F_spid = s.F_spid");
// Rows come grouped by goods, then by supplier, then by stock id.
const QString kOrder = QStringLiteral(" ORDER BY s.F_spid, s.F_ksid, s.F_id");

Row rowFrom(const QSqlQuery &q)
{
    Row r;
    r.goodsId = q.value(0).toLongLong();
    readGoodsText(q, 1, &r.name, &r.style, &r.origin, &r.unit);
    r.stockId = q.value(5).toLongLong();
    r.batch = q.value(6).toString();
    r.expiry = q.value(7).toString();
    r.qty = q.value(8).toDouble();
    r.price = q.value(9).toDouble();
    r.supplierId = q.value(10).toLongLong();
    return r;
}

// The goods condition of a typed text, with its values appended to `values`.
QString textCondition(const QString &text, QVariantList *values)
{
    // An empty text adds no condition and binds nothing; otherwise the LikeContains value comes
    // first and the id second, matching the placeholders.
    if (text.isEmpty())
        return QString();
    bool whole = false;
    const qint64 id = text.trimmed().toLongLong(&whole);
    values->append(LikeContains(text));
    if (!whole)
        return QStringLiteral(" AND g.F_simplename LIKE ? ESCAPE '\\'");
    values->append(id);
    return QStringLiteral(" AND (g.F_simplename LIKE ? ESCAPE '\\' OR s.F_spid = ?)");
}

} // namespace

DbResult load(const Filters &f, QList<Row> *rows, QSqlDatabase db)
{
    rows->clear();
    // The location is always the first value; each filter below appends its placeholders and its
    // values in the same order.
    QString sql = QStringLiteral("SELECT ") + kRowColumns + kFrom + QStringLiteral(" WHERE s.F_qty > 0 AND s.F_storeloc = ?");
    QVariantList values{f.location.trimmed()};
    if (!f.supplier.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND CAST(s.F_ksid AS TEXT) = ?");
        values << f.supplier.trimmed();
    }
    if (!f.topCategory.trimmed().isEmpty()) {
        // The top category is the first two characters of F_goodsno; the sub category must equal
        // F_goodsno whole.
        sql += QStringLiteral(" AND substr(g.F_goodsno, 1, 2) = ?");
        values << f.topCategory.trimmed();
    }
    if (!f.subCategory.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND g.F_goodsno = ?");
        values << f.subCategory.trimmed();
    }
    const QString shelf = f.shelf.trimmed();
    if (!shelf.isEmpty()) {
        // A prefix compared as characters, so "%" and "_" in the shelf are plain text.
        sql += QStringLiteral(" AND (substr(s.F_hjh, 1, ?) = ? OR substr(g.f_wpack, 1, ?) = ?)");
        // Example: the shelf "A1" compares the first 2 characters, so the shelves "A1" and "A12"
        // both match, on either the stock row's F_hjh or the goods' f_wpack.
        values << int(shelf.size()) << shelf << int(shelf.size()) << shelf;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql + kOrder);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next())
        rows->append(rowFrom(q));
    return DbResult::success();
}

Lookup lookup(const QString &text, const QString &location, const QString &shelf, QSqlDatabase db)
{
    Lookup a;
    const QString loc = location.trimmed();
    QVariantList values{loc};
    const QString cond = textCondition(text, &values);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Unlike load(), the lookup keeps rows with no stock and ignores the shelf.
    q.prepare(QStringLiteral("SELECT ") + kRowColumns + kFrom + QStringLiteral(" WHERE s.F_storeloc = ?") + cond + kOrder);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        a.status = DbResult::failure(q.lastError());
        return a;
    }
    // Reading stops at the second row, so count is 0, 1 or 2 and only the first row is kept.
    while (q.next() && a.count < 2) {
        if (a.count == 0)
            a.row = rowFrom(q);
        ++a.count;
    }
    // Zero or one match needs no pick list.
    if (a.count < 2)
        return a;

    QString pick = QStringLiteral(
        "SELECT CAST(s.F_spid AS TEXT) AS 编号, g.F_goodsname AS 名称, g.f_goodstyle AS 规格, g.F_goodsarea AS 产地, "
        "g.F_goodsunit AS 单位, s.F_qty AS 数量, g.f_saleprice2 AS 零售价, s.F_hjh AS 货架, s.F_price AS 进价, "
        "s.F_goodsproofno AS 批号, s.F_enddate AS 效期, s.F_id AS 库存编号, s.F_ksid AS 供应商id")
        + kFrom + QStringLiteral(" WHERE s.F_storeloc = ?") + cond;
    // Only the pick list is narrowed to the shelf, by an exact match here rather than load()'s
    // prefix; its value goes after the lookup's values, matching the placeholder order.
    if (!shelf.trimmed().isEmpty()) {
        pick += QStringLiteral(" AND s.F_hjh = ?");
        values << shelf.trimmed();
    }
    a.pick = {pick + kOrder, values};
    return a;
}

DbResult post(const QString &number, const QString &date, const QList<CountLine> &lines, QSqlDatabase db)
{
    Stock::StockService stock(db);
    qint64 totalFen = 0;
    for (const CountLine &line : lines) {
        Stock::LedgerRow ledger;
        ledger.proofNo = number;
        ledger.date = date;
        ledger.goodsId = line.goodsId;
        double present = 0;
        const Stock::StockResult r = stock.countRow(line.stockId, line.counted, line.price, ledger, &present);
        // A failure without userText becomes a plain failure naming the line; one with userText
        // goes to lineRefusal along with the line index.
        if (!r)
            return r.userText.isEmpty() ? DbResult::failure(QStringLiteral("line %1: %2").arg(line.index).arg(r.reason))
                                        : lineRefusal(line.index, r.userText, r.reason);
        // The line's money is the difference from the quantity present before the count: counting
        // 8 against 10 at 2.50 gives -500 fen.
        const qint64 fen = Money::toFen((line.counted - present) * line.price);
        totalFen += fen;
        QSqlQuery &q = StatementCache::prepared(
            db, QStringLiteral("UPDATE storechkm SET F_acntqty = ?, F_money = ? WHERE f_proofno = ? AND F_index = ?"));
        q.addBindValue(present);
        q.addBindValue(Money::fromFen(fen));
        q.addBindValue(number);
        q.addBindValue(line.index);
        // Each sheet line must exist exactly once; countRow has already run for that line, and
        // this return does not undo it.
        if (!q.exec() || q.numRowsAffected() != 1)
            return DbResult::failure(QStringLiteral("line %1: %2").arg(line.index).arg(q.lastError().text()));
    }
    QSqlQuery h(db);
    h.prepare(QStringLiteral("UPDATE storechks SET F_money = ? WHERE F_proofno = ?"));
    // The head total is the sum of the rounded line amounts, so it matches the lines to the fen.
    h.addBindValue(Money::fromFen(totalFen));
    h.addBindValue(number);
    if (!h.exec() || h.numRowsAffected() != 1)
        return DbResult::failure(QStringLiteral("sheet head: ") + h.lastError().text());
    return DbResult::success();
}

} // namespace StockCount
