/*
 * Builds and runs the SQL for the shortage register, table qhdj. add and remove go through run,
 * which prepares the statement, binds values in order and executes it. day and period do not touch
 * the database: they return a PickQuery, a text with positional values, for the caller to run.
 * Both list queries share one column prefix and tail and differ only in what fills the zz column.
 * lastSupplier hands its lookup to LastAcceptance::find.
 */
#include "retail/core/shortageregister.h"

#include "stock/core/lastacceptance.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace ShortageRegister {

namespace {

// kColumns ends on a comma and kTail opens with " AS zz", so callers must put exactly one
// expression between them; that expression becomes the zz column.
const QString kColumns = QStringLiteral(
    "SELECT q.f_id AS f_id, q.F_date AS f_date, q.F_spid AS F_spid, g.F_goodsname AS F_GoodsName,"
    " g.F_goodstyle AS F_Goodstyle, g.F_goodsunit AS F_GoodsUnit, g.F_goodsarea AS F_GoodsArea, q.F_dhsj AS F_dhsj,"
    " g.F_qty AS F_Qty, q.F_dj AS F_dj, ");
const QString kTail = QStringLiteral(" AS zz, q.F_remark AS F_remark, q.F_djr AS F_djr, g.f_medgoodsno AS F_MEDGoodsNo ");

// A failed prepare or exec returns at once with the query's QSqlError. Values bind in order onto
// the ? placeholders.
DbResult run(const QString &sql, const QVariantList &values, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return DbResult::failure(q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}

} // namespace

QString pickColumns()
{
    // Only a select list, with no FROM; the aliases are the pick list's column titles.
    return QStringLiteral("F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地,"
                          " f_goodsunit AS 单位, F_buyprice AS 进价, F_qty AS 数量, f_simplename AS 简码");
}

DbResult add(const Entry &e, const QSqlDatabase &db)
{
    return run(QStringLiteral("INSERT INTO qhdj (F_date, F_spid, F_dhsj, F_dj, F_remark, F_djr) VALUES (?, ?, ?, ?, ?, ?)"),
               {e.date, e.goodsId, e.quantity, e.price, e.remark, e.user}, db);
}

bool lastSupplier(qint64 goodsId, QString *supplier, QString *error, const QSqlDatabase &db)
{
    std::optional<LastAcceptance::Line> last;
    // When find fails, *supplier is left as it was. No acceptance at all is not an error: the
    // result is true with an empty supplier.
    if (!LastAcceptance::find(db, goodsId, &last, error))
        return false;
    *supplier = last ? last->supplierName.trimmed() : QString();
    return true;
}

PickQuery day(const QString &date)
{
    PickQuery q;
    // One day has no acceptance sum to show, so NULL fills zz.
    q.text = kColumns + QStringLiteral("NULL") + kTail
             + QStringLiteral("FROM qhdj q LEFT JOIN goods g ON q.F_spid = g.F_spid WHERE q.F_date = ? ORDER BY q.f_id");
    q.values << date;
    return q;
}

PickQuery period(const QString &from, const QString &to, const QString &type)
{
    PickQuery q;
    // The subquery's two placeholders come before the outer WHERE's two, which is why the values
    // go from, to, from, to. The LEFT JOIN keeps entries with no audited acceptance in the period,
    // and their zz is NULL.
    q.text = kColumns + QStringLiteral("z.zz") + kTail
             + QStringLiteral("FROM qhdj q LEFT JOIN (SELECT m.F_spid, SUM(m.F_qty) AS zz FROM proofm m"
                              " JOIN proofs s ON m.f_proofno = s.F_proofno"
                              " WHERE s.f_proofflag = 1 AND s.f_checkflag = 1 AND s.F_date >= ? AND s.F_date <= ?"
                              " GROUP BY m.F_spid) z ON q.F_spid = z.F_spid"
                              " LEFT JOIN goods g ON q.F_spid = g.F_spid WHERE q.F_date >= ? AND q.F_date <= ?");
    q.values << from << to << from << to;
    // The type's placeholder comes after the four dates. " A " binds as "A" for five values; a
    // blank type adds neither the filter nor a value.
    if (!type.trimmed().isEmpty()) {
        q.text += QStringLiteral(" AND g.f_medgoodsno = ?");
        q.values << type.trimmed();
    }
    q.text += QStringLiteral(" ORDER BY q.f_id");
    return q;
}

DbResult remove(qint64 id, const QSqlDatabase &db)
{
    return run(QStringLiteral("DELETE FROM qhdj WHERE f_id = ?"), {id}, db);
}

} // namespace ShortageRegister
