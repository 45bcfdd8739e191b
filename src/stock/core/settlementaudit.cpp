/*
 * Applies an audited supplier settlement. It reads the head and lines from payproofs and
 * payproofm, books the head total with SupplierBooks, then adds each line's money, write-off and,
 * for a consignment, quantity to the proofm line it names. Every line is read before anything is
 * written, and the booking comes before the line updates. The first line whose update does not hit
 * exactly one row fails the call, leaving the rollback to the caller's transaction.
 */
#include "stock/core/settlementaudit.h"

#include "platform/core/money.h"
#include "platform/core/relativeupdate.h"
#include "stock/core/openlines.h"
#include "stock/core/supplierbooks.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace SettlementAudit {

DbResult apply(const QSqlDatabase &db, const QString &number, const QString &date)
{
    const QString no = number.trimmed();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT f_ksid, F_money, F_staff, f_jsfs FROM payproofs WHERE F_proofno = ?"));
    q.addBindValue(no);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    // A missing head and a head without a supplier fail alike, before anything is booked.
    if (!q.next() || q.value(0).isNull())
        return DbResult::failure(QStringLiteral("settlement %1 has no supplier").arg(no));
    SupplierBooks::Entry e;
    e.kind = SupplierBooks::Kind::Settlement;
    e.supplierId = q.value(0).toLongLong();
    e.moneyFen = Money::toFen(q.value(1).toDouble());
    e.buyer = q.value(2).toString();
    e.number = no;
    e.date = date;
    const int way = q.value(3).toInt();
    // Releases the head's result so that q can be prepared again for the lines.
    q.finish();

    struct Line {
        int index;
        QVariant source, sourceIndex;
        qint64 moneyFen, writeOffFen;
        double qty;
    };
    QList<Line> lines;
    q.prepare(QStringLiteral("SELECT F_index, F_sourceproofno, F_sourceindex, F_money, F_czmoney, F_qty FROM payproofm "
                             "WHERE f_proofno = ? ORDER BY F_index"));
    q.addBindValue(no);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next())
        lines.append({q.value(0).toInt(), q.value(1), q.value(2), Money::toFen(q.value(3).toDouble()),
                      Money::toFen(q.value(4).toDouble()), q.value(5).toDouble()});

    const DbResult booked = SupplierBooks::book(db, e);
    if (!booked)
        return booked;

    QSqlQuery u(db);
    for (const Line &l : lines) {
        // A source number that is a return flips the sign of the write-off, so a typed -20.00 is
        // added as +2000 fen.
        const qint64 w = OpenLines::isReturnNumber(l.source.toString()) ? -l.writeOffFen : l.writeOffFen;
        // The written-off amount after this line stays between 0 and the line's amount: two
        // settlements of one line cannot together write off more than it holds.
        u.prepare(QStringLiteral("UPDATE proofm SET ") + RelativeUpdate::addFen(QStringLiteral("f_owemoney"))
                  + QStringLiteral(", ") + RelativeUpdate::addFen(QStringLiteral("F_leftmoney")) + QStringLiteral(", ")
                  + RelativeUpdate::addQty(QStringLiteral("f_oweqty")) + QStringLiteral(
            " WHERE f_proofno = ? AND F_index = ? "
            "AND f_proofno IN (SELECT F_proofno FROM proofs WHERE f_ksid = ? AND f_checkflag = 1 AND F_transflag = 1 "
            "AND f_proofflag IN (1, -1, 7)) "
            "AND ABS(ROUND(F_leftmoney * 100) + ?) <= ABS(ROUND(COALESCE(F_taxmoney, 0) * 100)) "
            "AND (ROUND(F_leftmoney * 100) + ?) * COALESCE(F_taxmoney, 0) >= 0"));
        // These bind in placeholder order: the line money, write-off and quantity steps for the
        // three added columns, then the line's number, its index and the supplier, then the
        // write-off twice for the two bounds.
        u.addBindValue(l.moneyFen);
        u.addBindValue(w);
        u.addBindValue(way == Consignment ? RelativeUpdate::qtySteps(std::fabs(l.qty)) : 0);
        u.addBindValue(l.source.toString().trimmed());
        // A line without a source index binds -1 instead of null.
        u.addBindValue(l.sourceIndex.isNull() ? QVariant(qlonglong(-1)) : QVariant(l.sourceIndex.toLongLong()));
        u.addBindValue(e.supplierId);
        // Example: F_taxmoney 100.00 with F_leftmoney 60.00 admits a write-off of up to 4000 fen;
        // a write-off of 5000 gives 11000 fen, above 10000, and the line fails.
        u.addBindValue(w);
        u.addBindValue(w);
        if (!u.exec())
            return DbResult::failure(u.lastError());
        if (u.numRowsAffected() != 1)
            return DbResult::failure(QStringLiteral("settlement %1 line %2: purchase line %3/%4 is not open for it")
                                         .arg(no).arg(l.index).arg(l.source.toString(), l.sourceIndex.toString()));
    }
    return DbResult::success();
}

} // namespace SettlementAudit
