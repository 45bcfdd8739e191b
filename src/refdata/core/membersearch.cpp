#include "refdata/core/membersearch.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace MemberSearch {

QString salePickColumns()
{
    return QStringLiteral("cardno AS 编号, name AS 名称, bh AS 卡号, address AS 地址, add_no AS 邮政编码, phone AS 电话, "
                          "xfje AS 消费金额");
}

PickQuery pick(const QString &typed, Scope scope, const QString &columns, const QString &orderBy,
               const QSqlDatabase &db)
{
    const QString text = typed.trimmed();
    PickQuery q;
    QStringList conditions;
    if (scope == Scope::ActiveCards)
        conditions << QStringLiteral("userflag = '0'");
    if (!text.isEmpty()) {
        const QString like = u' ' + Dialect(db).likeCi() + QStringLiteral(" ? ESCAPE '\\'");
        QStringList alternatives;
        // At the counter a card number is typed or scanned whole: it must equal the card, so a
        // short number never sells to another member whose card merely contains it.
        const bool wholeCard = scope == Scope::ActiveCards;
        for (const char *column : {"cardno", "name", "phone", "sj", "bh", "add_no", "bz"}) {
            const bool card = qstrcmp(column, "cardno") == 0;
            alternatives << QLatin1String(column) + (card && wholeCard ? QStringLiteral(" = ?") : like);
            q.values << (card && wholeCard ? text : LikeContains(text));
        }
        conditions << u'(' + alternatives.join(QStringLiteral(" OR ")) + u')';
    }
    q.text = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM hyzl");
    if (!conditions.isEmpty())
        q.text += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!orderBy.isEmpty())
        q.text += QStringLiteral(" ORDER BY ") + orderBy;
    return q;
}

Answer find(const QString &text, Scope scope, const QSqlDatabase &db)
{
    // The one member found without doubt is the first by card number, whatever the engine.
    const PickQuery two = pick(text, scope, QStringLiteral("cardno, name, xfje"), QStringLiteral("cardno"), db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(two.text + QStringLiteral(" LIMIT 2"));
    for (const QVariant &v : two.values)
        q.addBindValue(v);
    Answer answer;
    if (!q.exec()) {
        answer.status = DbResult::failure(q.lastError());
        return answer;
    }
    while (q.next()) {
        if (++answer.count == 1)
            answer.member = {q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
    }
    return answer;
}

} // namespace MemberSearch
