#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Prepares `sql` on `q`, binds `values` in order and runs it; false when either step fails
// (q.lastError() says why).
inline bool runBound(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}
