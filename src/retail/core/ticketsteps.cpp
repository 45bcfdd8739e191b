/*
 * Implements the steps a sale or a return takes while its ticket is saved. begin opens a
 * Transaction only for a numbered ticket. run and commit turn a failed statement or commit into a
 * reason in `error`. addMemberPoints and drawSettlementNumber are single steps run inside that
 * open transaction, and the caller commits last.
 */
#include "retail/core/ticketsteps.h"

#include "app/core/services.h"
#include "platform/core/relativeupdate.h"
#include "platform/core/statementcache.h"
#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace TicketSteps {

std::unique_ptr<Transaction> begin(bool numbered, const QSqlDatabase &db, QString *error)
{
    if (!numbered) {
        *error = QStringLiteral("没有单据号");
        return nullptr;
    }
    auto tx = std::make_unique<Transaction>(db);
    if (!tx->isActive()) {
        *error = tx->error();
        return nullptr;
    }
    return tx;
}

bool commit(Transaction &tx, QString *error)
{
    if (tx.commit())
        return true;
    *error = tx.error();
    return false;
}

bool run(QSqlQuery &q, const QString &what, QString *error)
{
    if (q.exec())
        return true;
    *error = what + QStringLiteral(": ") + q.lastError().text();
    return false;
}

bool addMemberPoints(const QSqlDatabase &db, const QString &cardNo, qint64 fen, QString *error)
{
    // The static text is built once, on the first call; the relative update keeps the change on
    // top of whatever xfje holds at that moment.
    static const QString sql = QStringLiteral("UPDATE hyzl SET ") + RelativeUpdate::addFen(QStringLiteral("xfje"))
                               + QStringLiteral(" WHERE cardno = ?");
    QSqlQuery &points = StatementCache::prepared(db, sql);
    points.addBindValue(fen);
    points.addBindValue(cardNo.trimmed());
    return run(points, QStringLiteral("member points"), error);
}

bool drawSettlementNumber(const QSqlDatabase &db, QString *medNo, QString *error)
{
    *medNo = NextDocumentNumber(QStringLiteral("Retail"), db);
    // An empty number is the only failure this step can see, since NextDocumentNumber returns just
    // the number.
    if (!medNo->isEmpty())
        return true;
    *error = QStringLiteral("没有取得结算编号");
    return false;
}

} // namespace TicketSteps
