#pragma once

#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Statements kept as text in the database (the universal query's definitions) are run by
// anyone with the right, so they must never change data. They run on a session of their own
// that can only read: SQLite opens the file read-only (and query_only); PostgreSQL runs each
// one inside its own read-only transaction that is rolled back afterwards (a SELECT can change
// a session default, but not the mode of the transaction it runs in). The universal query's
// grid reads through such a session on a worker thread (BackgroundQuery, Session::ReadOnly);
// run() below is the same on the caller's thread.
namespace ReadOnlyQuery {

// Why `sql` cannot be run as a stored query, or empty when it can: it must be one statement
// beginning with SELECT or WITH (comments aside), with at most one ";" and that one at the
// end, and exactly `placeholders` "?" outside literals and comments (a stored text has none;
// a composed one has one per bound value, so a condition swallowed by a comment is caught).
// `statement` receives the text without its trailing ";".
QString check(const QString &sql, int placeholders = 0, QString *statement = nullptr);

// A plain column name: `col` or `table.col` (letters, digits and "_", not starting with a
// digit). Only such names are put into the text of a condition.
bool isPlainColumn(const QString &name);

// Runs `read` with the read-only connection cloned from `db`. The connection is kept for
// the next run; whatever `read` leaves open stays readable after the transaction ends.
DbResult run(const std::function<DbResult(QSqlDatabase)> &read,
             const QSqlDatabase &db = QSqlDatabase::database());

// The two halves of run(), for a thread that keeps a read-only session of its own.
// Opens `ro`, a connection added with the program's settings and not open yet, so that it can
// only read; false with `error` set when it cannot be opened.
bool open(QSqlDatabase &ro, QString *error);
// Runs `read` on `ro` (opened by open()) inside a read-only transaction rolled back afterwards.
// A session that failed to start or end it is closed, to be opened afresh next time.
DbResult inTransaction(QSqlDatabase ro, const std::function<DbResult(QSqlDatabase)> &read);

} // namespace ReadOnlyQuery
