#include "refdata/core/goodscatalogue.h"

#include "app/core/firstids.h"
#include "app/core/services.h"
#include "platform/core/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace GoodsCatalogue {

QList<Category> categoryTree(const QSqlDatabase &db)
{
    QList<Category> tops;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT F_goodsno, F_goodsname FROM goods WHERE bz = 1 ORDER BY F_spid"))) {
        qWarning("goods categories: %s", qPrintable(q.lastError().text()));
        return tops;
    }
    while (q.next())
        tops.append(Category{q.value(0).toString(), q.value(1).toString(), {}});
    // One read for every sub-category instead of one per top category.
    if (!q.exec(QStringLiteral("SELECT F_goodsno, F_goodsname FROM goods WHERE bz = 2 ORDER BY F_spid"))) {
        qWarning("goods sub-categories: %s", qPrintable(q.lastError().text()));
        return tops;
    }
    QList<Category> subs;
    while (q.next())
        subs.append(Category{q.value(0).toString(), q.value(1).toString(), {}});
    for (Category &top : tops) {
        const QString prefix = top.code.left(2);
        for (const Category &sub : std::as_const(subs))
            if (sub.code.startsWith(prefix))
                top.children.append(sub);
    }
    return tops;
}

QString codeOfCaption(const QString &caption)
{
    const qsizetype close = caption.indexOf(u']');
    return close < 1 ? QString() : caption.mid(1, close - 1);
}

PickQuery matching(const QString &text, const QString &columns, const QSqlDatabase &db)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM goods WHERE bz = 3");
    if (text.isEmpty())
        return q;
    // The id is compared as a number, and only when the text is a whole number.
    bool whole = false;
    const qlonglong id = text.toLongLong(&whole);
    const QString like = Dialect(db).likeCi();
    const QString pattern = LikeContains(text);
    q.text += QStringLiteral(" AND (") + (whole ? QStringLiteral("F_spid = ? OR ") : QString())
        + QStringLiteral("F_simplename ") + like + QStringLiteral(" ? ESCAPE '\\' OR F_goodsentry ") + like
        + QStringLiteral(" ? ESCAPE '\\')");
    if (whole)
        q.values << id;
    q.values << pattern << pattern;
    return q;
}

QList<qint64> matchingIds(const QString &text, int limit, const QSqlDatabase &db)
{
    PickQuery m = matching(text, QStringLiteral("F_spid"), db);
    m.text += QStringLiteral(" ORDER BY F_spid");
    return FirstIds(m, limit, "goods locate", db);
}

PickQuery pickList(const QString &text, const QSqlDatabase &db)
{
    PickQuery q = matching(text, QStringLiteral(
        "F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地, f_goodsunit AS 单位, "
        "f_simplename AS 简码, F_saleprice2 AS 零售价, F_hyj AS 会员价, F_qty AS 数量"), db);
    q.text += QStringLiteral(" ORDER BY F_spid");
    return q;
}

} // namespace GoodsCatalogue
