#pragma once

#include "platform/core/dbresult.h"

#include <QSqlDatabase>

// What a login does to the database besides checking the user (see Users).
namespace Login {

// Creates table "bl" when it is missing; another workstation creating it at the same moment
// counts as success.
DbResult ensureBlTable(const QSqlDatabase &db = QSqlDatabase::database());

} // namespace Login
