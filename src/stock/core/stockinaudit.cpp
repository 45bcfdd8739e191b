/*
 * Reads the audited acceptances and purchase returns still waiting for their stock effect, reads
 * their lines, finds document numbers by text, and posts one document. The two readers pass the
 * PurchaseRows helpers a table, extra columns and a filter, then fill their own fields from those
 * extra columns. post wraps StockService::postPurchaseDocument in a Transaction, so the claim,
 * stock rows and ledger rows commit together or not at all.
 */
#include "stock/core/stockinaudit.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"
#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace StockInAudit {

DbResult pending(QList<Pending> *out, const QSqlDatabase &db)
{
    return PurchaseRows::heads<Pending>(
        db, QStringLiteral("proofs"), QStringLiteral("F_date"), QStringLiteral("p.F_remark, p.f_checkman"),
        QStringLiteral("p.f_proofflag IN (1, -1) AND p.F_transflag = 0 AND p.f_checkflag = 1"), out,
        [](const QSqlQuery &q, Pending *p) {
            // Indexes 7 and 8 take the extra columns in the order they are listed above: the
            // remark, then the auditor.
            p->remark = q.value(7).toString();
            p->auditor = q.value(8).toString();
        });
}

DbResult lines(const QString &number, QList<Line> *out, const QSqlDatabase &db)
{
    return PurchaseRows::lines<Line>(
        db, QStringLiteral("proofm"), QStringLiteral("m.f_storeloc, m.f_goodsproofno, m.f_enddate, m.f_clast, m.F_kcid"),
        number, out, [](const QSqlQuery &q, Line *l) {
            l->location = q.value(10).toString();
            l->batch = q.value(11).toString();
            l->expiry = q.value(12).toString();
            l->quality = q.value(13).toString();
            // A null F_kcid gives an empty text rather than "0".
            l->stockId = q.value(14).isNull() ? QString() : QString::number(q.value(14).toLongLong());
        });
}

DbResult matching(const QString &text, QStringList *out, const QSqlDatabase &db)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The ESCAPE clause makes backslash the escape character in the pattern that LikeContains
    // builds from the trimmed text.
    q.prepare(QStringLiteral("SELECT F_proofno FROM proofs WHERE F_proofno ") + Dialect(db).likeCi()
              + QStringLiteral(" ? ESCAPE '\\' ORDER BY F_proofno"));
    q.addBindValue(LikeContains(text.trimmed()));
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next())
        out->append(q.value(0).toString().trimmed());
    return DbResult::success();
}

Stock::PostingResult post(const QString &number, const QHash<int, QString> &shelves, const QString &user,
                          const QSqlDatabase &db)
{
    Stock::PostingResult r;
    // An early return leaves this transaction uncommitted, so nothing the posting wrote is kept.
    Transaction t(db);
    if (!t.isActive()) {
        r.reason = t.error();
        return r;
    }
    r = Stock::StockService(db).postPurchaseDocument(number, user, shelves);
    if (!r.ok())
        return r;
    // A commit that fails after a successful posting turns the result into Failed, with the
    // commit's error as its reason.
    if (!t.commit()) {
        r.status = Stock::PostingResult::Failed;
        r.reason = t.error();
    }
    return r;
}

} // namespace StockInAudit
