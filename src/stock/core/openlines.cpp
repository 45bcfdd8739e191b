/*
 * Finds a supplier's open purchase lines for settlement. find builds one FROM and WHERE with its
 * bind values and runs them once with LIMIT 1 to tell whether anything matches. It hands the same
 * text and values back as a PickQuery for the caller to run and show. checkSources repeats the
 * open-line test for each source inside the caller's save. payableFen gives a picked line's open
 * amount in fen, and isReturnNumber recognises returns by their JT prefix.
 */
#include "stock/core/openlines.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"
#include "platform/core/money.h"

#include <QSqlError>
#include <QSqlQuery>

namespace OpenLines {

namespace {

// A text that is not a whole number binds -1 instead of the text, so the comparison is always
// against an integer.
QVariant idOf(const QString &text)
{
    bool ok = false;
    const qlonglong id = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(id) : QVariant(qlonglong(-1));
}

} // namespace

Answer find(const QString &supplierText, const QString &text, Shape shape, const QSqlDatabase &db)
{
    Answer a;
    const bool consign = shape == Shape::Consignment;
    QString from = QStringLiteral(" FROM vproofm v JOIN proofs p ON p.F_proofno = v.f_proofno");
    // The stock-row join drops lines that have no matching row in singprof.
    if (consign)
        from += QStringLiteral(" JOIN singprof s ON s.F_id = v.F_kcid");
    // A line is open while its tax amount, with a missing one taken as 0, differs from its
    // written-off amount by at least half a fen.
    QString where = QStringLiteral(
        " WHERE p.f_ksid = ? AND p.f_proofflag IN (1, -1, 7) AND p.f_checkflag = 1 AND p.F_transflag = 1"
        " AND ABS(COALESCE(v.F_taxmoney, 0) - v.F_leftmoney) >= 0.005");
    QVariantList values{idOf(supplierText)};
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        where += QStringLiteral(" AND (v.F_simplename ") + Dialect(db).likeCi() + QStringLiteral(" ? ESCAPE '\\'");
        values << LikeContains(t);
        bool whole = false;
        const qlonglong id = t.toLongLong(&whole);
        // A text that is a whole number also matches the goods id: 1024 finds goods 1024 as well
        // as short codes containing 1024.
        if (whole) {
            where += QStringLiteral(" OR v.F_spid = ?");
            values << id;
        }
        where += QLatin1Char(')');
    }

    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1") + from + where + QStringLiteral(" LIMIT 1"));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        a.status = DbResult::failure(q.lastError());
        return a;
    }
    // The probe and the pick share from, where and values, so any agrees with what the pick lists.
    a.any = q.next();

    const QString columns = consign
        ? QStringLiteral("SELECT p.F_date AS 日期, v.F_goodsname AS 名称, v.F_spid AS 编号, v.F_goodstyle AS 规格, "
                         "v.F_goodsunit AS 单位, v.F_goodsarea AS 产地, v.F_qty AS 数量, s.F_qty AS 库存, "
                         "v.f_oweqty AS 已结数量, v.F_taxprice AS 价格, v.F_taxmoney AS 金额, v.f_goodsproofno AS 批号, "
                         "v.f_enddate AS 有效期, p.F_proofno AS 单号, v.F_kcid AS \"库存ID\", v.f_owemoney AS 已结算, "
                         "v.F_leftmoney AS 已冲账, v.F_index AS 行号")
        : QStringLiteral("SELECT p.F_date AS 日期, v.F_spid AS 编号, v.F_goodsname AS 名称, v.F_goodstyle AS 规格, "
                         "v.F_goodsarea AS 产地, v.F_goodsunit AS 单位, v.F_qty AS 数量, v.F_taxprice AS 价格, "
                         "v.F_taxmoney AS 金额, v.f_goodsproofno AS 批号, v.f_enddate AS 有效期, v.f_storeloc AS 货位, "
                         "p.F_proofno AS 单号, COALESCE(v.F_kcid, 0) AS \"库存ID\", v.f_owemoney AS 已结算, "
                         "v.F_leftmoney AS 已冲账, v.F_index AS 行号");
    a.pick.text = columns + from + where + QStringLiteral(" ORDER BY p.F_proofno, v.F_index");
    a.pick.values = values;
    // The line number tells the settlement which line of the document it settles.
    a.pick.hidden = QStringList{QStringLiteral("行号")};
    return a;
}

qint64 payableFen(double qty, double price, double writtenOff, bool isReturn)
{
    // E.g. if lineFen gives 750 and 1.00 is written off, the payable is 650 fen, or -650 for a
    // return.
    const qint64 open = Money::lineFen(qty, price) - Money::toFen(writtenOff);
    return isReturn ? -open : open;
}

DbResult checkSources(const QVariant &supplierId, const QList<Source> &sources, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (const Source &s : sources) {
        q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM proofm m JOIN proofs p ON p.F_proofno = m.f_proofno "
            "WHERE p.f_ksid = ? AND p.f_proofflag IN (1, -1, 7) AND p.f_checkflag = 1 AND p.F_transflag = 1 "
            "AND ABS(COALESCE(m.F_taxmoney, 0) - m.F_leftmoney) >= 0.005 AND m.f_proofno = ? AND m.F_index = ? AND m.F_spid = ?"));
        q.addBindValue(idOf(supplierId.toString()));
        q.addBindValue(s.number.trimmed());
        q.addBindValue(idOf(s.index.toString()));
        q.addBindValue(idOf(s.goodsId.toString()));
        if (!q.exec())
            return DbResult::failure(q.lastError());
        // The count must be exactly one. The first source that fails stops the check and is named
        // in the message.
        if (!q.next() || q.value(0).toInt() != 1)
            return DbResult::failure(QStringLiteral("%1/%2 is no open line of supplier %3")
                                         .arg(s.number, s.index.toString(), supplierId.toString()));
    }
    return DbResult::success();
}

bool isReturnNumber(const QString &number)
{
    return number.trimmed().startsWith(QLatin1String("JT"), Qt::CaseInsensitive);
}

} // namespace OpenLines
