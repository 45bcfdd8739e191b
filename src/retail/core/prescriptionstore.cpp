/*
 * Stores herbal prescriptions in the cfs head table and the cfm line table, and builds the pick
 * statements that browse them. Lines are inserted and removed one goods at a time while the
 * prescription is entered; saveHead() inserts the head afterwards. The line readers join cfm to
 * goods by F_spid with a LEFT JOIN and order by cfm.f_id. Functions taking a database run on it,
 * except lines(), which uses it only for its dialect; the returned PickQuery statements are run by
 * the caller.
 */
#include "retail/core/prescriptionstore.h"

#include "document/documentlookups.h"
#include "document/goodspairs.h"
#include "platform/core/boundquery.h"
#include "platform/core/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PrescriptionStore {

LineLookup findGoods(const QString &text, const QSqlDatabase &db)
{
    // The aliases are the headers the lookup rows carry. The text is built once because it never
    // changes.
    static const QString columns = QStringLiteral(
        "F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地, f_goodsunit AS 单位, "
        "f_simplename AS 简码, F_saleprice2 AS 零售价, F_hyj AS 会员价, F_qty AS 数量");
    // Goods with any stock but none: a negative total is offered too.
    return DocumentLookups::goods(text, GoodsSearch::GoodsItems | GoodsSearch::NonZeroStock, columns, db);
}

DbResult incompatible(const QString &number, qint64 goods, bool *found, const QSqlDatabase &db)
{
    *found = false;
    QSqlQuery q(db);
    // DISTINCT keeps one id per goods even when a goods has several lines. The list and *found are
    // then handed to GoodsPairs::conflicts.
    if (!runBound(q, QStringLiteral("SELECT DISTINCT F_spid FROM cfm WHERE F_cfbh = ?"), {number}))
        return DbResult::failure(q.lastError());
    QList<qint64> others;
    while (q.next())
        others << q.value(0).toLongLong();
    return GoodsPairs::conflicts(goods, others, found, db);
}

DbResult addLine(const QString &number, qint64 goods, double qty, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Nothing checks whether the goods is already on the prescription. Adding it twice gives two
    // rows, and removeGoods() deletes them together.
    if (!runBound(q, QStringLiteral("INSERT INTO cfm (F_cfbh, F_spid, F_qty) VALUES (?, ?, ?)"), {number, goods, qty}))
        return DbResult::failure(q.lastError());
    return DbResult::success();
}

DbResult removeGoods(const QString &number, qint64 goods, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!runBound(q, QStringLiteral("DELETE FROM cfm WHERE F_cfbh = ? AND F_spid = ?"), {number, goods}))
        return DbResult::failure(q.lastError());
    return DbResult::success();
}

DbResult saveHead(const Head &h, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Head fields bind in declaration order: mnemonic goes to F_zjf and pricedBy to F_hjr.
    if (!runBound(q, QStringLiteral("INSERT INTO cfs (F_cfbh, F_date, F_zjf, F_cfly, F_ys, F_hjr, F_hzxm, F_hznl, F_xb, "
                                    "F_dz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {h.number, h.date, h.mnemonic, h.source, h.doctor, h.pricedBy, h.patient, h.age, h.sex, h.address}))
        return DbResult::failure(q.lastError());
    return DbResult::success();
}

PickQuery lines(const QString &number, const QSqlDatabase &db)
{
    // Each qty-times-price expression is wrapped by the dialect's atFen and placed into %1 (lsje)
    // and %2 (hyje).
    const Dialect dialect(db);
    return {QStringLiteral("SELECT m.F_spid, g.F_goodsname AS F_GoodsName, g.F_goodstyle AS F_GoodsStyle, "
                           "g.F_goodsunit AS F_GoodsUnit, g.F_goodsarea AS F_GoodsArea, m.F_qty, "
                           "g.f_saleprice2 AS F_SalePrice2, g.F_hyj AS f_hyj_1, %1 AS lsje, "
                           "%2 AS hyje FROM cfm m LEFT JOIN goods g ON g.F_spid = m.F_spid "
                           "WHERE m.F_cfbh = ? ORDER BY m.f_id")
                .arg(dialect.atFen(QStringLiteral("m.F_qty * g.f_saleprice2")),
                     dialect.atFen(QStringLiteral("m.F_qty * g.F_hyj"))),
            {number}};
}

DbResult shortPerDose(const QString &number, QList<qint64> *goods, const QSqlDatabase &db)
{
    goods->clear();
    QSqlQuery q(db);
    // COALESCE counts goods with no row or no stock value as 0. For example, a quantity of 6
    // against stock 5, or against missing goods, is listed.
    if (!runBound(q, QStringLiteral("SELECT m.F_spid FROM cfm m LEFT JOIN goods g ON g.F_spid = m.F_spid "
                                    "WHERE m.F_cfbh = ? AND COALESCE(g.F_qty, 0) < m.F_qty ORDER BY m.f_id"),
                  {number}))
        return DbResult::failure(q.lastError());
    while (q.next())
        *goods << q.value(0).toLongLong();
    return DbResult::success();
}

PickQuery find(const QString &text)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT F_cfbh, F_date, F_zjf AS f_zjf, F_ys, F_hzxm, F_hznl, F_xb, F_dz, F_cfly, "
                            "F_hjr AS f_hjr FROM cfs");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.text += QStringLiteral(" WHERE F_cfbh = ? OR F_zjf ") + Dialect(QSqlDatabase::database()).likeCi()
                  + QStringLiteral(" ? ESCAPE '!'");
        QString escaped = t;
        // '!' is escaped first, so the escapes added for % and _ are not doubled. For example,
        // a_b% becomes %a!_b!%% once wrapped.
        escaped.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
        // The number is compared with the trimmed text as it is; only the mnemonic uses the
        // escaped pattern.
        q.values << t << (u'%' + escaped + u'%');
    }
    q.text += QStringLiteral(" ORDER BY F_cfbh");
    return q;
}

PickQuery pickLines(const QString &number)
{
    // Unlike lines(), this adds f_fileno and computes no amounts.
    return {QStringLiteral("SELECT m.F_spid AS 编号, g.F_goodsname AS 品名, g.F_goodstyle AS 规格, g.F_goodsunit AS 单位, "
                           "g.F_goodsarea AS 产地, m.F_qty AS 数量, g.f_saleprice2 AS 零售价, g.f_fileno AS 批准文号 "
                           "FROM cfm m LEFT JOIN goods g ON g.F_spid = m.F_spid WHERE m.F_cfbh = ? ORDER BY m.f_id"),
            {number}};
}

DbResult loadHead(const QString &number, Head *h, bool *found, const QSqlDatabase &db)
{
    *found = false;
    QSqlQuery q(db);
    if (!runBound(q, QStringLiteral("SELECT F_cfbh, F_date, F_zjf, F_cfly, F_ys, F_hjr, F_hzxm, F_hznl, F_xb, F_dz "
                                    "FROM cfs WHERE F_cfbh = ?"),
                  {number}))
        return DbResult::failure(q.lastError());
    // An unknown number returns success with *found false and *head unchanged. A found row fills
    // Head in the SELECT's column order.
    if (!q.next())
        return DbResult::success();
    *found = true;
    *h = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
          q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
          q.value(8).toString(), q.value(9).toString()};
    return DbResult::success();
}

} // namespace PrescriptionStore
