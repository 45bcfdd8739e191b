#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The retail document query: the tickets of a period with their lines, locating one by its
// number, and the cashier's change of a ticket's payment style.
namespace RetailTicketQuery {

// The tickets of [start, end] (yyyy-MM-dd): F_proofNo, cardno, F_Date, F_Time, F_Staff,
// F_Operator, F_Money, F_PayStyle, F_WorkName, MedNO, in number order. Without `all` one row
// per ticket with the total of its lines from unflagged suppliers (tickets of flagged lines
// only are left out, MedNO stays empty); with `all` every ticket head as stored.
PickQuery tickets(const QString &start, const QString &end, bool all,
                  const QSqlDatabase &db = QSqlDatabase::database());

// The lines of ticket `proofNo`: F_Index, F_spid, pm, gg, dw, cd, F_Qty, F_Price, F_Money,
// F_GoodsProofNo, F_EndDate; without `all` the flagged lines are left out.
PickQuery lines(const QString &proofNo, bool all);

// The numbers (F_proofno) of the tickets of [start, end] whose number contains `text`
// (trimmed, any letter case; "%" and "_" literal): at most two, enough to tell none, one and
// several apart. Three years hold most of a million tickets: on PostgreSQL a trigram index
// finds them where the database has one.
PickQuery locate(const QString &text, const QString &start, const QString &end,
                 const QSqlDatabase &db = QSqlDatabase::database());

// The payment styles other than `current` (both trimmed), in the table's order.
DbResult otherPayStyles(const QString &current, QStringList *styles,
                        const QSqlDatabase &db = QSqlDatabase::database());

// Sets the payment style of ticket `proofNo`, only when `user` took it (both trimmed); a ticket
// of another cashier, or one that is gone, is a failure and changes nothing.
DbResult changePayStyle(const QString &proofNo, const QString &style, const QString &user,
                        const QSqlDatabase &db = QSqlDatabase::database());

} // namespace RetailTicketQuery
