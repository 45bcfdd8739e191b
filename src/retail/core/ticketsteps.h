#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

class QSqlQuery;
class Transaction;

// Steps a sale and a return both take inside their transaction. Each returns false and puts
// what failed and the database's reason into `error`.
namespace TicketSteps {

// Opens the transaction a ticket is saved in. A ticket without its number is never saved:
// null, with the reason, when `numbered` is false or the database refuses the transaction.
std::unique_ptr<Transaction> begin(bool numbered, const QSqlDatabase &db, QString *error);

// Commits the ticket's transaction; false with the database's reason when it does not.
bool commit(Transaction &tx, QString *error);

// Runs a prepared statement.
bool run(QSqlQuery &q, const QString &what, QString *error);

// Changes member `cardNo`'s points balance by `fen` (negative takes points back), relative to
// the stored balance so two tills never lose each other's change; the balance stays on the fen.
bool addMemberPoints(const QSqlDatabase &db, const QString &cardNo, qint64 fen, QString *error);

// Draws the shared "Retail" settlement number. Its counter row stays locked until the commit,
// so a save draws it as its last step and the tills wait for each other as briefly as possible.
bool drawSettlementNumber(const QSqlDatabase &db, QString *medNo, QString *error);

} // namespace TicketSteps
