/*
 * Maintains the list of goods paired against one goods item in table pwjj, each with a reason,
 * edited in a grid described by the DocumentKind from make. fillLine writes a looked-up goods item
 * into a row and copies its id into the hidden FilledId cell. goodsRetyped clears those cells when
 * the code is retyped, and save refuses any row whose code differs from FilledId, so only goods
 * actually filled in get stored. load and save read and replace all pairs of one goods item, and
 * conflicts checks pairs in either direction.
 */
#include "document/goodspairs.h"

#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "platform/core/boundquery.h"
#include "platform/core/transaction.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace GoodsPairs {

namespace {

// The kind has no audit and uses goods pick mode "spjj". The last column is a hidden, read-only
// copy of the goods id the row was filled with.
DocumentKind make()
{
    DocumentKind k;
    k.name = QStringLiteral("商品配伍禁忌");
    k.hasAudit = false;
    k.goodsPickMode = QStringLiteral("spjj");
    k.initialRows = 12; // 13 rows with the title row
    k.numberedRows = true;
    const bool ro = true;
    k.columns = {
        lineColumn("", 20, CellType::Integer, KeyRule::Any, ro),
        lineColumn("商品编码", 80),
        lineColumn("商品名称", 120, CellType::Text, KeyRule::Any, ro),
        lineColumn("规格", 80, CellType::Text, KeyRule::Any, ro),
        lineColumn("单位", 40, CellType::Text, KeyRule::Any, ro),
        lineColumn("产地 ", 80, CellType::Text, KeyRule::Any, ro),
        lineColumn("备注", 120),
        lineColumn("", 0, CellType::Text, KeyRule::Any, ro),
    };
    k.columns[FilledId].hidden = true;
    k.wrapColumn = Reason;
    k.afterLookupColumn = Reason;
    k.requiredColumns = {GoodsId, Name};
    return k;
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

LineLookup findGoods(const QString &text, const QSqlDatabase &db)
{
    return DocumentLookups::goodsItems(text, QStringLiteral("F_saleprice5 AS 参考价"), db);
}

// The reason is cleared, so a refilled row never keeps the previous goods' reason.
void fillLine(DocumentLines &lines, int row, const QVariantMap &goods)
{
    const QString id = goods.value(QStringLiteral("编号")).toString().trimmed();
    DocumentLookups::fillGoods(lines, row, goods, {GoodsId, Name, Spec, Origin, Unit});
    lines.setText(row, Reason, QString());
    lines.setText(row, FilledId, id);
}

// Name is cleared along with the filled cells, so until the row is filled again save skips it
// instead of storing the retyped code.
void goodsRetyped(DocumentLines &lines, int row)
{
    for (const int c : {int(Name), int(Spec), int(Unit), int(Origin), int(FilledId)})
        lines.setText(row, c, QString());
}

// Rows are numbered from 1 in f_id order. The stored id goes into both the code cell and the
// FilledId cell, so an unchanged row passes save's check.
DbResult load(qint64 goods, DocumentLines *lines, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!runBound(q, QStringLiteral("SELECT p.f_ctspid, g.F_goodsname, g.F_goodstyle, g.F_goodsunit, g.F_goodsarea, "
                                    "p.f_whyremark FROM pwjj p LEFT JOIN goods g ON g.F_spid = p.f_ctspid "
                                    "WHERE p.f_yspid = ? ORDER BY p.f_id"),
                  {goods}))
        return DbResult::failure(q.lastError());
    QList<DocumentLine> rows;
    while (q.next()) {
        DocumentLine l;
        l.index = int(rows.size()) + 1;
        const QString id = q.value(0).toString();
        l.cells = {QString::number(l.index), id, q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), q.value(5).toString(), id};
        rows << l;
    }
    lines->clear();
    if (!rows.isEmpty())
        lines->setLines(rows);
    return DbResult::success();
}

DbResult save(qint64 goods, const DocumentLines &lines, const QSqlDatabase &db)
{
    QList<qint64> pairs;
    QList<QString> reasons;
    QSet<qint64> seen;
    // Rows with an empty code or name are skipped. A duplicate id keeps its first row's reason. A
    // code that is not a number, or that differs from FilledId, fails the whole save before the
    // transaction opens.
    for (int r = 1; r <= lines.lineRows(); ++r) {
        const QString id = lines.text(r, GoodsId).trimmed();
        if (id.isEmpty() || lines.text(r, Name).trimmed().isEmpty())
            continue;
        bool isNumber = false;
        const qint64 other = id.toLongLong(&isNumber);
        if (!isNumber || id != lines.text(r, FilledId).trimmed())
            return DbResult::failure(QStringLiteral("row %1: %2 is not the goods the row was filled with").arg(r).arg(id));
        if (seen.contains(other))
            continue;
        seen.insert(other);
        pairs << other;
        reasons << lines.text(r, Reason);
    }
    Transaction tx(db);
    if (!tx.isActive())
        return DbResult::failure(tx.error());
    QSqlQuery q(db);
    // All existing pairs of the goods item are deleted, and the list is rewritten. Each paired id
    // must match exactly one goods row with bz = 3, or the save stops before commit.
    if (!runBound(q, QStringLiteral("DELETE FROM pwjj WHERE f_yspid = ?"), {goods}))
        return DbResult::failure(q.lastError());
    for (int i = 0; i < pairs.size(); ++i) {
        if (!runBound(q, QStringLiteral("SELECT count(*) FROM goods WHERE F_spid = ? AND bz = 3"), {pairs[i]}))
            return DbResult::failure(q.lastError());
        if (!q.next() || q.value(0).toInt() != 1)
            return DbResult::failure(QStringLiteral("goods %1 does not exist").arg(pairs[i]));
        if (!runBound(q, QStringLiteral("INSERT INTO pwjj (f_yspid, f_ctspid, f_whyremark) VALUES (?, ?, ?)"),
                      {goods, pairs[i], reasons[i]}))
            return DbResult::failure(q.lastError());
    }
    if (!tx.commit())
        return DbResult::failure(tx.error());
    return DbResult::success();
}

// Each other id is checked as either side of a pair, and the loop stops at the first hit. An empty
// list, or no hit, leaves *found false.
DbResult conflicts(qint64 goods, const QList<qint64> &others, bool *found, const QSqlDatabase &db)
{
    *found = false;
    QSqlQuery q(db);
    for (const qint64 other : others) {
        if (!runBound(q, QStringLiteral("SELECT count(*) FROM pwjj WHERE (f_yspid = ? AND f_ctspid = ?) "
                                        "OR (f_yspid = ? AND f_ctspid = ?)"),
                      {goods, other, other, goods}))
            return DbResult::failure(q.lastError());
        if (q.next() && q.value(0).toInt() > 0) {
            *found = true;
            return DbResult::success();
        }
    }
    return DbResult::success();
}

} // namespace GoodsPairs
