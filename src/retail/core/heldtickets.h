#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"
#include "retail/core/counterticket.h"
#include "retail/core/ticketsave.h"

#include <QSqlDatabase>
#include <QString>

// Tickets parked at the counter (lss, lsm). Parking moves no stock and no points; a recall
// removes the held ticket in the same transaction that reads it, so two tills never both
// take it.
namespace HeldTickets {

// Writes the ticket with its taken lines (TicketDraft::takeLines) in one transaction.
DbResult hold(const TicketDraft &draft, QSqlDatabase db = QSqlDatabase::database());

// The held tickets, and the lines of one in their order on the counter.
PickQuery heads();
PickQuery lines(const QString &number);

// Reads a held ticket into `out` and deletes it. Refused with takenText() when another till
// took it first; nothing then changes.
DbResult recall(const QString &number, CounterTicket *out, QSqlDatabase db = QSqlDatabase::database());

QString takenText(); // "该挂单已被其他收款台取走"

} // namespace HeldTickets
