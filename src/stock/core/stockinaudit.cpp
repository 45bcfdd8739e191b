#include "stock/core/stockinaudit.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"
#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace StockInAudit {

DbResult pending(QList<Pending> *out, const QSqlDatabase &db)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT p.F_proofno, p.F_date, p.f_ksid, c.F_clientname, p.F_staff, p.F_operator, "
                               "p.F_allmoney, p.F_remark, p.f_checkman FROM proofs p "
                               "LEFT JOIN client c ON c.F_ksid = p.f_ksid "
                               "WHERE p.f_proofflag IN (1, -1) AND p.F_transflag = 0 AND p.f_checkflag = 1 "
                               "ORDER BY p.F_proofno")))
        return DbResult::failure(q.lastError());
    while (q.next()) {
        Pending p;
        p.number = q.value(0).toString().trimmed();
        p.date = q.value(1).toString();
        p.supplierId = q.value(2).toLongLong();
        p.supplierName = q.value(3).toString().trimmed();
        p.buyer = q.value(4).toString();
        p.maker = q.value(5).toString();
        p.total = q.value(6).toDouble();
        p.remark = q.value(7).toString();
        p.auditor = q.value(8).toString();
        out->append(p);
    }
    return DbResult::success();
}

DbResult lines(const QString &number, QList<Line> *out, const QSqlDatabase &db)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT m.F_index, m.F_spid, g.F_goodsname, g.F_goodstyle, g.F_goodsarea, g.F_goodsunit, "
                             "m.f_storeloc, m.f_goodsproofno, m.f_enddate, m.F_qty, m.F_taxprice, m.F_taxmoney, "
                             "m.f_clast, m.F_kcid, m.F_remark FROM proofm m LEFT JOIN goods g ON g.F_spid = m.F_spid "
                             "WHERE m.f_proofno = ? ORDER BY m.F_index"));
    q.addBindValue(number.trimmed());
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next()) {
        Line l;
        l.index = q.value(0).toInt();
        l.goodsId = q.value(1).toLongLong();
        l.name = q.value(2).toString();
        l.spec = q.value(3).toString();
        l.origin = q.value(4).toString();
        l.unit = q.value(5).toString();
        l.location = q.value(6).toString();
        l.batch = q.value(7).toString();
        l.expiry = q.value(8).toString();
        l.qty = q.value(9).toDouble();
        l.price = q.value(10).toDouble();
        l.amount = q.value(11).toDouble();
        l.quality = q.value(12).toString();
        l.stockId = q.value(13).isNull() ? QString() : QString::number(q.value(13).toLongLong());
        l.remark = q.value(14).toString();
        out->append(l);
    }
    return DbResult::success();
}

DbResult matching(const QString &text, QStringList *out, const QSqlDatabase &db)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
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
    Transaction t(db);
    if (!t.isActive()) {
        r.reason = t.error();
        return r;
    }
    r = Stock::StockService(db).postPurchaseDocument(number, user, shelves);
    if (!r.ok())
        return r;
    if (!t.commit()) {
        r.status = Stock::PostingResult::Failed;
        r.reason = t.error();
    }
    return r;
}

} // namespace StockInAudit
