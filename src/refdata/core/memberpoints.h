#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

struct Sheet;

// The changes of a member's points balance (hyzl.xfje) made outside a sale, each in one
// transaction and each leaving a row in the points history (hyjf) where it moves points.
// Balances change by relative updates guarded by conditions, so two workstations acting on
// the same member or ticket at once cannot bind a ticket twice or take a balance below zero.
namespace MemberPoints {

enum class Status {
    Done,
    Refused, // the condition of the change did not hold; nothing was written
    Failed,  // a statement failed; nothing was written (reason says why)
};

struct Outcome {
    Status status = Status::Done;
    QString reason; // the database's message when Failed
    int sheetRow = 0; // a clearing refused for a jf that is no number: its row in the sheet (header = 1)
    bool done() const { return status == Status::Done; }
    static Outcome failed(const QString &why) { return {Status::Failed, why}; }
};

// A retail ticket not bound to any member (cardno is the empty text; NULL does not count).
struct UnboundTicket {
    DbResult result;
    bool found = false;
    QString proofNo;
    qint64 moneyFen = 0;
};
UnboundTicket findUnboundTicket(const QString &proofNo, const QSqlDatabase &db = QSqlDatabase::database());

// Binds the ticket to the member and adds its amount to the balance. Refused when the ticket
// is bound meanwhile (or was never unbound) or the member no longer exists.
Outcome bindTicket(const QString &cardNo, const QString &proofNo, const QSqlDatabase &db = QSqlDatabase::database());

// Takes `amountFen` off the balance (a negative amount puts points back) and writes the
// history row (card, date, amount, remark, operator). Refused when a positive amount is more
// than the stored balance (half a fen tolerated).
Outcome redeem(const QString &cardNo, qint64 amountFen, const QString &date, const QString &remark,
               const QString &user, const QSqlDatabase &db = QSqlDatabase::database());

// The stored balance in fen; none when the member is not there or the read failed.
std::optional<qint64> balanceFen(const QString &cardNo, const QSqlDatabase &db = QSqlDatabase::database());

bool memberExists(const QString &cardNo, const QSqlDatabase &db = QSqlDatabase::database());

// Replaces the card by a new number (trimmed): the old card is disabled and its balance moves
// to the new card, which copies the member's details but not the printed card number. Both
// cards get a history row. Refused when the old card is not active (disabled meanwhile) or
// does not exist; Failed when the new number exists already.
Outcome replaceCard(const QString &oldCard, const QString &newCard, const QString &date, const QString &user,
                    const QSqlDatabase &db = QSqlDatabase::database());

// The member's history rows by date, with the fields rq, card, cjje, bz, jsr.
PickQuery historyQuery(const QString &cardNo);

// The unit types a clearing run can choose.
QStringList unitTypes();

// Clears points as a chain's central office lists them in a sheet with the columns kh (card),
// lb (unit type), jf (points) and rq (date), in any order and letter case. The sheet's rows
// replace the work rows; then for the unit type each listed member's balance falls by the sum
// of its rows, its retail tickets up to `cutoffDate` lose their member number, and every row
// of the type becomes a history row ("系统", no operator). All of it or nothing: a missing
// column or a jf that is no number fails the run before anything is written.
// `step` is told the texts of the running steps.
Outcome clearFromSheet(const Sheet &sheet, const QString &unitType, const QString &cutoffDate,
                       const std::function<void(const QString &)> &step = {},
                       const QSqlDatabase &db = QSqlDatabase::database());

// Sets the point factor of every goods that earns points (f_editflag 1) to `factorText`,
// any number the column holds (a sign and an exponent allowed; stored as typed, no rounding).
// Anything else fails without touching a row.
DbResult setPointFactor(const QString &factorText, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace MemberPoints
