/*
 * Reads the template file names registered for a report key from table reportfile. The output list
 * is cleared first, so on a failed read it stays empty and the query error is returned.
 */
#include "app/core/reportfiles.h"

#include <QSqlQuery>
#include <QVariant>

namespace ReportFiles {

DbResult templateNames(const QString &reportKey, QStringList *names)
{
    names->clear();
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT F_filename FROM reportfile WHERE f_tplid = ?"));
    q.addBindValue(reportKey);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next())
        names->append(q.value(0).toString().trimmed());
    return DbResult::success();
}

} // namespace ReportFiles
