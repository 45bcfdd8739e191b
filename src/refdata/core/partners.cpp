/*
 * Answers what a typed locate text means in table client, building one condition twice. One copy
 * carries the pick list's columns for showing every match. The other carries only id and name, is
 * limited to two rows and is run at once to tell none, one or several partners. Both come from
 * matching with the same text, filter and db, so the pick list and the count share one condition.
 */
#include "refdata/core/partners.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace Partners {

namespace {

// The condition and its values for a typed text; "WHERE 1=1" keeps the joins simple.
PickQuery matching(const QString &typed, Filter filter, const QString &columns, const QSqlDatabase &db)
{
    const QString text = typed.trimmed();
    PickQuery q;
    q.text = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM client WHERE 1=1");
    if (filter == Filter::NotKindOne)
        q.text += QStringLiteral(" AND F_kslx <> 1");
    else if (filter == Filter::Suppliers)
        q.text += QStringLiteral(" AND F_clientno = '01'");
    if (text.isEmpty())
        return q;
    bool whole = false;
    const qlonglong id = text.toLongLong(&whole);
    // An id column holds 32-bit numbers on PostgreSQL: a longer number is no id.
    const bool canBeId = whole && id > 0 && id <= std::numeric_limits<qint32>::max();
    // The parentheses keep this OR inside the filter's AND, so a NotKindOne or Suppliers filter
    // still holds for id matches.
    q.text += QStringLiteral(" AND (") + (canBeId ? QStringLiteral("F_ksid = ? OR ") : QString())
        + QStringLiteral("F_simplename ") + Dialect(db).likeCi() + QStringLiteral(" ? ESCAPE '\\')");
    if (canBeId)
        q.values << id;
    q.values << LikeContains(text);
    return q;
}

QString pickColumns(Columns columns)
{
    switch (columns) {
    case Columns::Contacts:
        return QStringLiteral("F_ksid AS 编号, F_clientname AS 名称, f_telephone AS 电话, f_address AS 地址, "
                              "f_linkman AS 联系人, f_simplename AS 简码");
    case Columns::Short:
        return QStringLiteral("F_ksid AS 编号, F_clientname AS 名称, f_simplename AS 简码, f_address AS 地址, "
                              "f_linkman AS 联系人");
    case Columns::TypeAndPostcode:
        // TypeAndPostcode leaves the switch and takes the final return, the widest column set.
        break;
    }
    return QStringLiteral("F_ksid AS 编号, F_clientname AS 名称, f_simplename AS 简码, f_address AS 地址, "
                          "f_linkman AS 联系人, f_clientstyle AS 客商类型, f_postcode AS 邮政编码");
}

} // namespace

Lookup lookup(const QString &text, Filter filter, Columns columns, const QSqlDatabase &db)
{
    Lookup result;
    result.pick = matching(text, filter, pickColumns(columns), db);
    result.pick.text += QStringLiteral(" ORDER BY F_ksid");

    const PickQuery two = matching(text, filter, QStringLiteral("F_ksid, F_clientname"), db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // LIMIT 2 is enough to tell one match from several; a count of 2 means two or more.
    q.prepare(two.text + QStringLiteral(" ORDER BY F_ksid LIMIT 2"));
    for (const QVariant &v : two.values)
        q.addBindValue(v);
    if (!q.exec()) {
        // On failure the pick query is still filled in and count stays 0; status carries the
        // reason.
        result.status = DbResult::failure(q.lastError());
        return result;
    }
    // Only the first row's id and name are kept; with two rows they still hold the first one's
    // values.
    while (q.next()) {
        if (++result.count == 1) {
            result.id = q.value(0).toLongLong();
            result.name = q.value(1).toString();
        }
    }
    return result;
}

} // namespace Partners
