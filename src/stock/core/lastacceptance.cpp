/*
 * Looks up a goods' newest audited acceptance line through a cached prepared statement that is
 * bound anew on each call.
 */
#include "stock/core/lastacceptance.h"

#include "platform/core/statementcache.h"

#include <QSqlError>
#include <QSqlQuery>

namespace LastAcceptance {

bool find(const QSqlDatabase &db, qint64 goodsId, std::optional<Line> *out, QString *error)
{
    // Cleared first, so *out is empty both when no line exists and when the query fails.
    out->reset();
    // Asked on every sale that empties a goods and on every plan line: prepared once.
    QSqlQuery &q = StatementCache::prepared(db, QStringLiteral(
        "SELECT proofs.F_proofno, proofs.F_date, proofs.F_ksid, client.F_clientname, proofm.f_taxprice FROM proofs "
        "JOIN proofm ON proofs.F_proofno = proofm.F_proofno "
        "LEFT JOIN client ON proofs.F_ksid = client.F_ksid "
        "WHERE proofm.F_spid = ? AND proofs.f_proofflag = 1 AND proofs.f_checkflag = 1 "
        "ORDER BY proofs.F_date DESC, proofs.F_proofno DESC LIMIT 1"));
    q.addBindValue(goodsId);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("last acceptance: ") + q.lastError().text();
        return false;
    }
    if (q.next())
        *out = Line{q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(),
                    q.value(3).toString().trimmed(), q.value(4).toDouble()};
    // Finishes the cached statement so its result set is released before the next call binds it
    // again.
    q.finish();
    return true;
}

} // namespace LastAcceptance
