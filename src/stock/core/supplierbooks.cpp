/*
 * Records one supplier audit inside a Transaction on the caller's connection: a ClientAcnt ledger
 * row, then additions to the supplier's running totals in clientinfo. rule maps each Kind to its
 * flag, remark and a SET clause of relative updates. book then works in a fixed order: it inserts
 * the ledger row, makes sure the totals row exists, and applies the update. Any failed step
 * returns a failure before the commit.
 */
#include "stock/core/supplierbooks.h"

#include "platform/core/money.h"
#include "platform/core/relativeupdate.h"
#include "platform/core/transaction.h"

#include <QSqlQuery>

namespace SupplierBooks {

namespace {

struct KindRule {
    const char *flag;
    const char *remark;
    // Built by add. The number of ? placeholders in it decides how many times book binds moneyFen.
    QString update; // the clientinfo columns this kind adds to; each ? takes the money in fen
};

// The supplier's money columns grow by the entry's amount, to the fen.
QString add(std::initializer_list<const char *> columns)
{
    QStringList set;
    for (const char *c : columns)
        set << RelativeUpdate::addFen(QString::fromLatin1(c));
    return set.join(QStringLiteral(", "));
}

KindRule rule(Kind kind)
{
    switch (kind) {
    case Kind::Acceptance:
        return {"1", "进货", QStringLiteral("F_buytimes = F_buytimes + 1, ") + add({"F_BuyMoney", "F_BuyOweMoney"})};
    case Kind::Return:
        return {"-1", "退货", QStringLiteral("F_buybacktimes = F_buybacktimes + 1, ") + add({"F_BuybackMoney"})};
    case Kind::PriceCorrection:
        return {"7", "进货订价", add({"F_BuyMoney", "F_BuyOweMoney"})};
    case Kind::Settlement:
        return {"9", "结算", add({"F_BuyPAYMoney"})};
    }
    return {"", "", QString()};
}

} // namespace

DbResult book(const QSqlDatabase &db, const Entry &e)
{
    const KindRule r = rule(e.kind);
    Transaction t(db);
    if (!t.isActive())
        return DbResult::failure(t.error());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO ClientAcnt (F_ksid, F_Date, F_ProofNo, F_Money, F_AcntStyle, F_AcntStyleNo, "
                             "F_Flag, F_Staff, F_Remark) VALUES (?, ?, ?, ?, '应付款', '102', ?, ?, ?)"));
    q.addBindValue(e.supplierId);
    q.addBindValue(e.date);
    q.addBindValue(e.number.trimmed());
    // The ledger stores the amount as Money::fromFen(moneyFen), while the totals update binds the
    // fen integer itself to the addFen fragments.
    q.addBindValue(Money::fromFen(e.moneyFen));
    q.addBindValue(QString::fromUtf8(r.flag));
    q.addBindValue(e.buyer);
    q.addBindValue(QString::fromUtf8(r.remark));
    if (!q.exec())
        return DbResult::failure(q.lastError());
    // Two first audits of one supplier at once: the key lets one insert win, both add.
    q.prepare(QStringLiteral("INSERT INTO clientinfo (F_ksid) VALUES (?) ON CONFLICT (F_ksid) DO NOTHING"));
    q.addBindValue(e.supplierId);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    const QString &set = r.update;
    q.prepare(QStringLiteral("UPDATE clientinfo SET ") + set + QStringLiteral(" WHERE F_ksid = ?"));
    // One bind per placeholder. Acceptance names two money columns, so moneyFen is bound twice,
    // then the supplier id for the WHERE.
    for (int i = 0; i < set.count(QLatin1Char('?')); ++i)
        q.addBindValue(e.moneyFen);
    q.addBindValue(e.supplierId);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    // Exactly one totals row must change; any other count fails the booking before the commit.
    if (q.numRowsAffected() != 1)
        return DbResult::failure(QStringLiteral("supplier %1 has no totals row").arg(e.supplierId));
    if (!t.commit())
        return DbResult::failure(t.error());
    return DbResult::success();
}

} // namespace SupplierBooks
