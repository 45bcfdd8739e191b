/*
 * Runs a caller-built SELECT with its bound values in order, then binds the limit last for the
 * appended LIMIT placeholder. It collects the first column of each returned row as a 64-bit id.
 */
#include "app/core/firstids.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QList<qint64> FirstIds(const PickQuery &select, int limit, const char *what, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(select.text + QStringLiteral(" LIMIT ?"));
    for (const QVariant &v : select.values)
        q.addBindValue(v);
    q.addBindValue(limit);
    QList<qint64> ids;
    if (!q.exec()) {
        qWarning("%s: %s", what, qPrintable(q.lastError().text()));
        return ids;
    }
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}
