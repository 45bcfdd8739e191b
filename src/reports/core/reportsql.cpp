/*
 * Builds the SQL pieces the report statements share: fen-exact sums, optional id conditions with
 * their bound value, and one-column text lists.
 */
#include "reports/core/reportsql.h"

#include "platform/core/dialect.h"

#include <QSqlQuery>

namespace ReportSql {

QString fenSum(const QString &expr, const QSqlDatabase &db)
{
    // The cast comes before the division so that whole fen do not divide as integers: a total of
    // 1234 fen gives 12.34.
    return QStringLiteral("CAST(%1 AS DOUBLE PRECISION) / 100").arg(fenTotal(expr, db));
}

QString fenTotal(const QString &expr, const QSqlDatabase &db)
{
    return QStringLiteral("SUM(%1)").arg(Dialect(db).wholeFen(expr));
}

void whenSet(PickQuery &q, const QString &condition, qint64 id)
{
    if (id == 0)
        return;
    // Text and value are appended together so each placeholder keeps its binding.
    q.text += condition;
    q.values << id;
}

DbResult readTexts(const QString &sql, QStringList *texts, const QSqlDatabase &db)
{
    texts->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return DbResult::failure(q.lastError());
    while (q.next())
        texts->append(q.value(0).toString().trimmed());
    return DbResult::success();
}

} // namespace ReportSql
