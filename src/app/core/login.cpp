/*
 * Creates table bl through the dialect's schema translation; when that fails, a table already
 * present still counts as success before the error is reported.
 */
#include "app/core/login.h"

#include "platform/core/dialect.h"

#include <QSqlQuery>

namespace Login {

DbResult ensureBlTable(const QSqlDatabase &db)
{
    const Dialect dialect(db);
    QSqlQuery q(db);
    if (q.exec(dialect.translateSchema(QStringLiteral("CREATE TABLE IF NOT EXISTS bl (id {{ID}}, name {{CI}})"))))
        return DbResult::success();
    if (db.tables().contains(QStringLiteral("bl"), Qt::CaseInsensitive))
        return DbResult::success();
    return DbResult::failure(q.lastError());
}

} // namespace Login
