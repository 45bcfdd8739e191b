/*
 * Builds the supplier-scoped pick queries for return and correction lines. At save, it checks that
 * each line still points at a source of the head's supplier. Both lookups go through partnerRows,
 * which binds the partner id first and lets addText append the typed-text condition and its values
 * in placeholder order. partnerRows then adds the ORDER BY last and counts the matches. The save
 * checks go through checkEach, which runs one COUNT query per line with the partner id bound
 * before the line's own values and stops at the first line that matches nothing.
 */
#include "document/purchasesources.h"
#include "platform/core/linerefusal.h"

#include "app/core/services.h"
#include "document/documentlookups.h"
#include "platform/core/dialect.h"
#include "platform/core/numbertext.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PurchaseSources {

namespace {

// The text condition on goods `g` (alias) and goods id column `idColumn`.
void addText(PickQuery &pick, const QString &text, const QString &shortCode, const QString &idColumn,
             const QSqlDatabase &db)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    // Text that parses whole as an integer also matches the goods id: "123" adds the short-code
    // LIKE or id = 123, while "ab" adds only the LIKE.
    bool whole = false;
    const qlonglong id = t.toLongLong(&whole);
    pick.text += QStringLiteral(" AND (") + shortCode + QLatin1Char(' ') + Dialect(db).likeCi()
        + QStringLiteral(" ? ESCAPE '\\'");
    pick.values << LikeContains(t);
    if (whole) {
        pick.text += QStringLiteral(" OR ") + idColumn + QStringLiteral(" = ?");
        pick.values << id;
    }
    pick.text += QLatin1Char(')');
}

// The rows of `select` of the head's partner (none without one), narrowed by the typed text.
LineLookup partnerRows(const QString &select, const DocumentHead &head, const QString &text, const QString &shortCode,
                       const QString &idColumn, const QString &order, const QSqlDatabase &db)
{
    PickQuery pick;
    pick.text = select;
    // The partner id is the first placeholder of every select passed in; a null id binds -1
    // instead.
    pick.values << (head.partnerId.isNull() ? QVariant(qlonglong(-1)) : QVariant(head.partnerId.toLongLong()));
    addText(pick, text, shortCode, idColumn, db);
    LineLookup a;
    // ORDER BY goes after the text condition so it stays the last clause.
    pick.text += order;
    a.pick = pick;
    QVariantMap row;
    // The row countRows fills is not used; only the count and status are.
    a.status = DocumentLookups::countRows(db, a.pick, &a.count, &row);
    // Even one source goes through the pick list: the user sees which batch or line it is.
    if (a.count > 0)
        a.count = 2;
    return a;
}

} // namespace

LineLookup stockRows(const DocumentHead &head, const QString &text, const QSqlDatabase &db)
{
    return partnerRows(QStringLiteral(
        "SELECT s.F_spid AS 编号, g.F_goodsname AS 名称, g.F_goodstyle AS 规格, g.F_goodsarea AS 产地, "
        "g.F_goodsunit AS 单位, s.F_qty AS 数量, s.F_price AS 进价, s.F_goodsproofno AS 批号, s.F_enddate AS 有效期, "
        "s.F_id AS 库存id, s.F_jrdate AS 入库日期, s.F_storeloc AS 货位 "
        "FROM singprof s LEFT JOIN goods g ON g.F_spid = s.F_spid WHERE s.F_qty > 0 AND s.F_ksid = ?"),
        head, text, QStringLiteral("g.F_simplename"), QStringLiteral("s.F_spid"), QStringLiteral(" ORDER BY s.F_spid, s.F_id"),
        db);
}

LineLookup acceptanceLines(const DocumentHead &head, const QString &text, const QSqlDatabase &db)
{
    return partnerRows(QStringLiteral(
        "SELECT p.F_date AS 日期, p.f_ksid AS 供应商id, v.F_spid AS 编号, v.F_goodsname AS 名称, v.F_goodstyle AS 规格, "
        "v.F_goodsarea AS 产地, v.F_goodsunit AS 单位, v.F_qty AS 数量, v.F_taxprice AS 进价, "
        "v.f_goodsproofno AS 批号, v.f_enddate AS 有效期, v.f_storeloc AS 货位, p.F_proofno AS 单号, v.F_kcid AS 库存id "
        "FROM vproofm v JOIN proofs p ON p.F_proofno = v.f_proofno "
        "WHERE p.f_checkflag = 1 AND p.f_proofflag = 1 AND p.f_ksid = ?"),
        head, text, QStringLiteral("v.F_simplename"), QStringLiteral("v.F_spid"),
        QStringLiteral(" ORDER BY p.F_proofno, v.F_index"), db);
}

QString stockRowQty(const QString &stockIdText, const QSqlDatabase &db)
{
    bool whole = false;
    // The trimmed text must be a whole number: " 42 " reads stock row 42, while empty text or
    // "4.2" returns empty without querying.
    const qlonglong id = stockIdText.trimmed().toLongLong(&whole);
    if (!whole)
        return QString();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"));
    q.addBindValue(id);
    // A failed query is reported the same way as a missing row: an empty text.
    if (!q.exec() || !q.next())
        return QString();
    return NumberText::plain(q.value(0).toDouble());
}

namespace {

DbResult checkEach(const QSqlDatabase &db, const QString &sql, const DocumentHead &head, const QList<DocumentLine> &lines,
                   const std::function<QVariantList(const DocumentLine &)> &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (const DocumentLine &line : lines) {
        q.prepare(sql);
        // Every sql given here starts its conditions with the supplier id, so it is bound before
        // the line's values.
        q.addBindValue(head.partnerId.isNull() ? QVariant(qlonglong(-1)) : QVariant(head.partnerId.toLongLong()));
        for (const QVariant &v : values(line))
            q.addBindValue(v);
        if (!q.exec())
            return DbResult::failure(q.lastError());
        // A missing or zero count refuses the save at this line; later lines are not checked.
        if (!q.next() || q.value(0).toInt() == 0)
            return lineRefusal(line.index, QStringLiteral("来源单据不是该供应商的"),
                                         QStringLiteral("its source is not the supplier's"));
    }
    return DbResult::success();
}

QVariant whole(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // A cell that is not a whole number binds -1 instead of its text: "abc" or an empty cell gives
    // -1, " 7 " gives 7.
    return ok ? QVariant(v) : QVariant(qlonglong(-1));
}

} // namespace

DbResult checkReturnSources(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines,
                            int goodsCol, int stockCol)
{
    return checkEach(db, QStringLiteral("SELECT COUNT(*) FROM singprof WHERE F_ksid = ? AND F_id = ? AND F_spid = ?"),
                     head, lines, [&](const DocumentLine &l) {
                         // Values follow the placeholders after F_ksid: the stock id for F_id,
                         // then the goods id for F_spid.
                         return QVariantList{whole(l.cells.value(stockCol)), whole(l.cells.value(goodsCol))};
                     });
}

DbResult checkCorrectionSources(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines,
                                int goodsCol, int stockCol, int numberCol)
{
    return checkEach(db, QStringLiteral("SELECT COUNT(*) FROM proofm m JOIN proofs p ON p.F_proofno = m.f_proofno "
                                        "WHERE p.f_ksid = ? AND p.f_checkflag = 1 AND p.f_proofflag = 1 "
                                        "AND m.f_proofno = ? AND COALESCE(m.F_kcid, 0) = ? AND m.F_spid = ?"),
                     head, lines, [&](const DocumentLine &l) {
                         // A line of an acceptance not posted yet has no stock row.
                         const QString stock = l.cells.value(stockCol).trimmed();
                         // An empty stock cell binds 0, which matches acceptance lines whose
                         // F_kcid is NULL through the COALESCE.
                         return QVariantList{l.cells.value(numberCol).trimmed(),
                                             stock.isEmpty() ? QVariant(qlonglong(0)) : whole(stock),
                                             whole(l.cells.value(goodsCol))};
                     });
}

} // namespace PurchaseSources
