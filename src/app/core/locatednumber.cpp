/*
 * Executes a prepared number query and counts its rows, keeping the number only when exactly one
 * row came back.
 */
#include "app/core/locatednumber.h"

#include <QSqlError>
#include <QSqlQuery>

LocatedNumber readLocatedNumber(QSqlQuery &q)
{
    LocatedNumber a;
    if (!q.exec()) {
        a.status = DbResult::failure(q.lastError());
        return a;
    }
    while (q.next()) {
        if (++a.count == 1)
            a.number = q.value(0).toString();
    }
    if (a.count > 1)
        a.number.clear();
    return a;
}
