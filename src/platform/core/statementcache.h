#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Statements a busy path runs over and over (the ticket save, stock movements, drawing a
// number), prepared once per connection and kept. Preparing costs a parse on SQLite and two
// extra round trips on PostgreSQL (Qt prepares on the server and frees the statement again
// with the query object), which was about half of a ticket save.
//
// A connection is used by the thread that opened it, so each thread keeps its own statements.
// They are dropped when DatabaseConnector opens or drops a connection of that name, and when
// the connection of that name is no longer the one they were prepared on.
namespace StatementCache {

// The prepared query for `sql` on `db`, ready for addBindValue() and exec(); its rows are read
// forward only (on PostgreSQL the whole result comes at exec(), so the session is idle again
// however far it is read). Read it to the end or finish() it before leaving it, so SQLite does
// not keep a read snapshot open. Not for a statement that runs again while its own result is
// still being read.
QSqlQuery &prepared(const QSqlDatabase &db, const QString &sql);

// Drops the statements of a connection (before it is closed, removed or replaced).
void forget(const QString &connectionName);

} // namespace StatementCache
