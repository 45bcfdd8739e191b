/*
 * Runs the lookups the document forms share against a database. Each lookup builds a PickQuery
 * (SQL text plus bound values) and hands it to countRows, which reads at most two rows so the
 * caller can tell none, one or several apart and gets the single row keyed by column alias. Goods
 * searches let GoodsSearch decide the count and id, then read the one row again by F_spid with the
 * caller's columns. Single-value reads first parse the id cell as a whole number, and fillGoods
 * copies a chosen row's aliased fields into a DocumentLines row.
 */
#include "document/documentlookups.h"

#include "app/core/services.h"
#include "document/documentlines.h"
#include "platform/core/dialect.h"
#include "refdata/core/goodssearch.h"
#include "platform/core/numbertext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace DocumentLookups {

// Appending LIMIT 2 keeps the read short, since two rows already mean "several". For example,
// three matching staff give count 2 and an empty row, and one match gives count 1 with its fields
// under their aliases. On a failed exec, count and row are left untouched.
DbResult countRows(const QSqlDatabase &db, const PickQuery &pick, int *count, QVariantMap *row)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(pick.text + QStringLiteral(" LIMIT 2"));
    for (const QVariant &v : pick.values)
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    *count = 0;
    while (q.next()) {
        if (++*count == 1) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                row->insert(rec.fieldName(i), q.value(i));
        }
    }
    // A second row makes the first one meaningless, so the map is emptied; callers must check
    // count before reading row.
    if (*count > 1)
        row->clear();
    return DbResult::success();
}

namespace {

// The quantity `sql` reads for the id in a cell, as number text; empty for no such row.
QString quantityById(const QString &sql, const QString &idText, const QSqlDatabase &db)
{
    // A cell that is not a whole number ("", "12a", "1.5") never reaches the database, so a
    // malformed id reads as "no such row", just like an unknown one.
    bool whole = false;
    const qlonglong id = idText.trimmed().toLongLong(&whole);
    if (!whole)
        return QString();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QString();
    return NumberText::plain(q.value(0).toDouble());
}

} // namespace

StaffAnswer buyers(const QString &typed, const QSqlDatabase &db)
{
    StaffAnswer a;
    const QString text = typed.trimmed();
    // Staff numbers of two characters or fewer are left out by the LENGTH test.
    a.pick.text = QStringLiteral("SELECT F_staffno AS 编号, f_staffname AS 名称, F_jm AS 简码, f_address AS 地址, "
                                 "F_handtele AS 电话 FROM staff WHERE LENGTH(F_staffno) > 2");
    // Both placeholders take the same contains pattern. The ESCAPE clause makes backslash the
    // escape character inside the bound patterns.
    if (!text.isEmpty()) {
        const QString like = Dialect(db).likeCi();
        a.pick.text += QStringLiteral(" AND (F_staffno ") + like + QStringLiteral(" ? ESCAPE '\\' OR F_jm ") + like
            + QStringLiteral(" ? ESCAPE '\\')");
        a.pick.values << LikeContains(text) << LikeContains(text);
    }
    a.pick.text += QStringLiteral(" ORDER BY F_staffno");
    QVariantMap row;
    // On a failed query, count keeps its initial 0. Only a single match yields a name, read
    // through the 名称 alias.
    a.status = countRows(db, a.pick, &a.count, &row);
    if (a.count == 1)
        a.name = row.value(QStringLiteral("名称")).toString();
    return a;
}

LineLookup purchasableGoods(const QString &typed, const QSqlDatabase &db)
{
    // The one place that says how a document finds its goods.
    static const QString columns = QStringLiteral(
        "F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地, f_goodsunit AS 单位, "
        "F_qty AS 数量, f_buyprice AS 参考价, f_saleprice2 AS 零售价, f_fileno AS 批文");
    return purchasableGoods(typed, columns, db);
}

LineLookup purchasableGoods(const QString &typed, const QString &columns, const QSqlDatabase &db)
{
    // A purchase names its goods by the short code or the goods number, never by the barcode
    // the counter scans: digits typed here would otherwise list every barcode holding them.
    return goods(typed, GoodsSearch::GoodsItems | GoodsSearch::Purchasable | GoodsSearch::ShortCodeOnly, columns, db);
}

LineLookup goods(const QString &typed, GoodsSearch::Filters filters, const QString &columns, const QSqlDatabase &db)
{
    const QString text = typed.trimmed();
    const GoodsSearch search(filters, db);
    LineLookup a;
    // The pick query is built before the search runs, so the caller has the list query even when
    // the search fails.
    a.pick = search.pick(text, columns, QStringLiteral("F_spid"));
    const GoodsSearch::Answer answer = search.find(text);
    a.status = answer.status;
    if (!a.status)
        return a;
    a.count = answer.count;
    // The search gives only an id, so the single row is read again to get the caller's columns.
    if (a.count == 1) {
        PickQuery one;
        one.text = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM goods WHERE F_spid = ?");
        one.values << answer.id;
        int found = 0;
        a.status = countRows(db, one, &found, &a.row);
        // When this read does not give exactly one row (including a failed read, where found stays
        // 0), its count replaces the search's. A caller therefore never sees count 1 without a
        // row.
        if (found != 1)
            a.count = found;
    }
    return a;
}

LineLookup goodsItems(const QString &text, const QString &moreColumns, const QSqlDatabase &db)
{
    // moreColumns follows a trailing comma, so it must name at least one aliased column.
    return goods(text, GoodsSearch::GoodsItems,
                 QStringLiteral("F_spid AS 编号, F_goodsname AS 名称, F_goodstyle AS 规格, F_goodsarea AS 产地, "
                                "F_goodsunit AS 单位, F_qty AS 数量, ")
                     + moreColumns,
                 db);
}

QString goodsStock(const QString &idText, const QSqlDatabase &db)
{
    // Only goods rows with bz = 3 are read; any other goods reads as empty.
    return quantityById(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ? AND bz = 3"), idText, db);
}

LineLookup stockRowsAt(const QString &text, const QString &location, const QSqlDatabase &db)
{
    LineLookup a;
    a.pick.text = QStringLiteral(
        "SELECT CAST(s.F_spid AS TEXT) AS 编号, g.F_goodsname AS 名称, g.F_goodstyle AS 规格, g.F_goodsarea AS 产地, "
        "g.F_goodsunit AS 单位, s.F_qty AS 数量, g.F_saleprice2 AS 零售价, s.F_price AS 进价, s.F_goodsproofno AS 批号, "
        "s.F_enddate AS 效期, s.F_id AS 库存编号, s.F_ksid AS 供应商id "
        "FROM singprof s JOIN goods g ON g.F_spid = s.F_spid WHERE s.F_qty > 0 AND s.F_storeloc = ?");
    // The location is bound first, so it must stay the first placeholder in the text.
    a.pick.values << location.trimmed();
    // The emptiness test uses the untrimmed text, so whitespace alone still filters by short code;
    // only the number test trims. For example, "123" matches short codes containing 123 or goods
    // id 123, while "abc" matches short codes only.
    if (!text.isEmpty()) {
        bool whole = false;
        const qlonglong id = text.trimmed().toLongLong(&whole);
        a.pick.text += QStringLiteral(" AND (g.F_simplename ") + Dialect(db).likeCi() + QStringLiteral(" ? ESCAPE '\\'");
        a.pick.values << LikeContains(text);
        if (whole) {
            a.pick.text += QStringLiteral(" OR s.F_spid = ?");
            a.pick.values << id;
        }
        a.pick.text += QLatin1Char(')');
    }
    // Ordering by goods and then by stock row keeps the rows of one goods together.
    a.pick.text += QStringLiteral(" ORDER BY s.F_spid, s.F_id");
    a.status = countRows(db, a.pick, &a.count, &a.row);
    return a;
}

QString stockRowQty(const QString &idText, const QSqlDatabase &db)
{
    // The id here is the stock row's F_id, not the goods id.
    return quantityById(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), idText, db);
}

DbResult storageLocations(QStringList *names, const QSqlDatabase &db)
{
    // The list is emptied first, so a failed query leaves no names.
    names->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT F_storeloc FROM storeloc ORDER BY F_locid")))
        return DbResult::failure(q.lastError());
    while (q.next())
        names->append(q.value(0).toString().trimmed());
    return DbResult::success();
}

GoodsFacts goodsFacts(const QString &idText, const QSqlDatabase &db)
{
    GoodsFacts f;
    bool whole = false;
    const qlonglong id = idText.trimmed().toLongLong(&whole);
    // A cell that is not a whole number, a missing row, a row whose bz differs from 3 and a failed
    // query all give the default zeros and empty text; none of these cases is told apart.
    if (!whole)
        return f;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT F_qty, f_saleprice2, f_fileno FROM goods WHERE F_spid = ? AND bz = 3"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return f;
    f.stock = q.value(0).toDouble();
    f.retailPrice = q.value(1).toDouble();
    f.approvalNo = q.value(2).toString().trimmed();
    return f;
}


// Only the five goods columns are written, and any other cell keeps what it holds. A missing key
// writes an empty text.
void fillGoods(DocumentLines &lines, int row, const QVariantMap &goods, const GoodsColumns &columns)
{
    lines.setText(row, columns.id, goods.value(QStringLiteral("编号")).toString().trimmed());
    lines.setText(row, columns.name, goods.value(QStringLiteral("名称")).toString());
    lines.setText(row, columns.spec, goods.value(QStringLiteral("规格")).toString());
    lines.setText(row, columns.origin, goods.value(QStringLiteral("产地")).toString());
    lines.setText(row, columns.unit, goods.value(QStringLiteral("单位")).toString());
}

} // namespace DocumentLookups
