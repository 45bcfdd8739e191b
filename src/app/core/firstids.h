#pragma once

#include "app/core/pickquery.h"

#include <QList>
#include <QSqlDatabase>

// The first `limit` values of a SELECT of one id column (its own ORDER BY included), as the
// locate boxes ask whether a typed text stands for no goods, one or several. A failed
// statement is logged with `what` and gives no ids.
QList<qint64> FirstIds(const PickQuery &select, int limit, const char *what,
                       const QSqlDatabase &db = QSqlDatabase::database());
