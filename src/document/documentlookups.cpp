#include "document/documentlookups.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"
#include "refdata/core/goodscatalogue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace DocumentLookups {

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
    if (*count > 1)
        row->clear();
    return DbResult::success();
}

StaffAnswer buyers(const QString &typed, const QSqlDatabase &db)
{
    StaffAnswer a;
    const QString text = typed.trimmed();
    a.pick.text = QStringLiteral("SELECT F_staffno AS 编号, f_staffname AS 名称, F_jm AS 简码, f_address AS 地址, "
                                 "F_handtele AS 电话 FROM staff WHERE LENGTH(F_staffno) > 2");
    if (!text.isEmpty()) {
        const QString like = Dialect(db).likeCi();
        a.pick.text += QStringLiteral(" AND (F_staffno ") + like + QStringLiteral(" ? ESCAPE '\\' OR F_jm ") + like
            + QStringLiteral(" ? ESCAPE '\\')");
        a.pick.values << LikeContains(text) << LikeContains(text);
    }
    a.pick.text += QStringLiteral(" ORDER BY F_staffno");
    QVariantMap row;
    a.status = countRows(db, a.pick, &a.count, &row);
    if (a.count == 1)
        a.name = row.value(QStringLiteral("名称")).toString();
    return a;
}

LineLookup purchasableGoods(const QString &typed, const QSqlDatabase &db)
{
    // The one place that says how a document finds its goods.
    LineLookup a;
    a.pick = GoodsCatalogue::matching(typed.trimmed(), QStringLiteral(
        "F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地, f_goodsunit AS 单位, "
        "F_qty AS 数量, f_buyprice AS 参考价, f_saleprice2 AS 零售价, f_fileno AS 批文"), db);
    a.pick.text += QStringLiteral(" AND COALESCE(f_tgflag, 0) = 0 ORDER BY F_spid");
    a.status = countRows(db, a.pick, &a.count, &a.row);
    return a;
}

QString goodsStock(const QString &idText, const QSqlDatabase &db)
{
    bool whole = false;
    const qlonglong id = idText.trimmed().toLongLong(&whole);
    if (!whole)
        return QString();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ? AND bz = 3"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QString();
    return QString::number(q.value(0).toDouble(), 'g', 15);
}

GoodsFacts goodsFacts(const QString &idText, const QSqlDatabase &db)
{
    GoodsFacts f;
    bool whole = false;
    const qlonglong id = idText.trimmed().toLongLong(&whole);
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

DbResult storageLocations(QStringList *out, const QSqlDatabase &db)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT F_storeloc FROM storeloc")))
        return DbResult::failure(q.lastError());
    while (q.next())
        out->append(q.value(0).toString().trimmed());
    return DbResult::success();
}

} // namespace DocumentLookups
