#pragma once

#include <QSqlDatabase>
#include <QString>

// Every PostgreSQL connection of the program ("QPSQL") runs through one link that notices when
// the server has dropped it (a restart, an ended session) and opens it again in place, so no
// window has to be closed and opened again:
// - a read outside a transaction that failed because of it runs once more on the new session;
// - anything else (a write, BEGIN, a statement inside a transaction) is never run again by
//   itself: it fails as before and the user is told the connection was lost (`takeNote`).
//   Inside a transaction the link stays down until the transaction's guard ends it, so no
//   later statement of that transaction runs outside it on the new session.
// Statements prepared on the old session are prepared again on the new one when next run.
// The embedded database does not go through it.
namespace DatabaseLink {

// Makes "QPSQL" connections added from now on go through the link (once per program).
void install();

// What the user should read after a failure that a lost connection caused in this thread, and
// forgets it: "数据库连接已断开，已重新连接，请再试一次", or "无法连接数据库：" with the reason
// when opening again failed too. Empty when no such failure is waiting to be reported.
QString takeNote();

// "无法连接数据库：" and `reason`: what the user reads when a connection cannot be opened.
QString cannotConnectNote(const QString &reason);

// Leaves `text`, a note that another thread's connection took (a query read beside the
// program), to be reported with this thread's next failure message, as if its own.
void leaveNote(const QString &text);

// How many times this thread's connections were found lost; a caller that can run a whole
// read again compares it before and after.
quint64 losses();

// Opens `db` again when the link has found its session lost and no transaction waits for its
// end. False when that was needed and failed.
bool reopenIfLost(const QSqlDatabase &db);

} // namespace DatabaseLink
