#pragma once

#include "platform/core/dbresult.h"

#include <QSqlDatabase>

class Session;

// The system parameters of table syspara that the whole run works by.
namespace SystemParameters {

// Reads "checkinout", "aage" and "minusStores" into the session. A parameter without a row
// reads as empty ("aage" as 0 days). On failure the session keeps what it had.
DbResult readInto(Session &session, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace SystemParameters
