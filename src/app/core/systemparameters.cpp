/*
 * Reads three syspara values with one prepared statement and copies them into the session only
 * after all three reads have succeeded.
 */
#include "app/core/systemparameters.h"

#include "app/core/session.h"

#include <QSqlQuery>
#include <QVariant>

namespace SystemParameters {

DbResult readInto(Session &session, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT F_value FROM syspara WHERE F_name = ?")))
        return DbResult::failure(q.lastError());
    // The lambda reuses the single prepared statement, rebinding its one placeholder for each
    // name.
    auto read = [&q](const char *name, QString *value) {
        q.bindValue(0, QLatin1String(name));
        if (!q.exec())
            return false;
        *value = q.next() ? q.value(0).toString() : QString();
        // The result is released so the same query can run again for the next name.
        q.finish();
        return true;
    };
    QString checkInOut, age, minusStores;
    // The reads stop at the first failure. Because the session is written only after this line, a
    // failure leaves it untouched.
    if (!read("checkinout", &checkInOut) || !read("aage", &age) || !read("minusStores", &minusStores))
        return DbResult::failure(q.lastError());
    session.checkInOutMode = checkInOut;
    // A blank or non-numeric value converts to 0.
    session.nearExpiryDays = age.trimmed().toInt();
    session.minusStoresFlag = minusStores;
    return DbResult::success();
}

} // namespace SystemParameters
