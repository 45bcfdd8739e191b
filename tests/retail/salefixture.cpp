/*
 * Builds retail test data on a given connection. Locations, suppliers, members, staff, acceptances
 * and parameters are written by plain SQL; goods and stock rows go through shop::insertGoods and
 * shop::receive. Every plain statement goes through run, which prepares it, binds values in order,
 * logs failures and can capture the first column of the first row. scalar and stockDrift read
 * values back for assertions.
 */
#include "salefixture.h"
#include "shopfixture.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace SaleFixture {

namespace {

// Values bind positionally, so their order must match the ? marks. On failure the SQL and driver
// message are logged and false returned. first is left untouched when the query returns no row.
bool run(QSqlDatabase db, const QString &sql, const QVariantList &values, QVariant *first = nullptr)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    if (first && q.next())
        *first = q.value(0);
    return true;
}

} // namespace

bool addLocations(QSqlDatabase db)
{
    // Three locations are inserted in one statement: 前台 with F_flag 0, and 前台二 and 库房 with 1.
    return run(db, QStringLiteral("INSERT INTO storeloc (F_storeloc, F_loctype, F_flag) VALUES ('前台', '前台', 0), "
                                  "('前台二', '前台', 1), ('库房', '合格品库', 1)"),
               {});
}

qint64 addSupplier(QSqlDatabase db, const QString &name, int flag)
{
    QVariant id;
    // Every supplier gets F_clientno '01'. If the insert fails, id stays null and the function
    // returns 0.
    run(db, QStringLiteral("INSERT INTO client (F_clientno, F_clientname, f_flag) VALUES ('01', ?, ?) RETURNING F_ksid"),
        {name, flag}, &id);
    return id.toLongLong();
}

qint64 addGoods(QSqlDatabase db, const QString &name, double retail, double member, double lowQty,
                const QString &shortCode)
{
    // Every goods gets number 0101, spec 10片, unit 盒 and area 广州, with f_dbsl and f_tsflag set to
    // 0.
    return shop::insertGoods({{QStringLiteral("F_goodsno"), QStringLiteral("0101")}, {QStringLiteral("F_goodsname"), name},
                              {QStringLiteral("f_goodstyle"), QStringLiteral("10片")},
                              {QStringLiteral("F_goodsunit"), QStringLiteral("盒")},
                              {QStringLiteral("F_goodsarea"), QStringLiteral("广州")},
                              {QStringLiteral("F_simplename"), shortCode}, {QStringLiteral("f_saleprice2"), retail},
                              {QStringLiteral("F_hyj"), member}, {QStringLiteral("f_lowqty"), lowQty},
                              {QStringLiteral("f_dbsl"), 0}, {QStringLiteral("f_tsflag"), 0}},
                             db);
}

qint64 addStock(QSqlDatabase db, qint64 goods, double qty, const QString &location, const QString &expiry,
                qint64 supplier, double price)
{
    shop::Receipt r;
    // The batch is derived from the expiry, for example 2027-06-30 gives B2027-06-30. Entry date
    // and proof numbers are fixed.
    r.batch = QStringLiteral("B") + expiry;
    r.entryDate = QStringLiteral("2026-01-01");
    r.proofNo = r.rowProofNo = QStringLiteral("JH0000001");
    r.price = price;
    r.supplier = supplier;
    return shop::receive(db, goods, location, qty, expiry, r);
}

bool addMember(QSqlDatabase db, const QString &cardNo, const QString &name, double points, const QString &flag)
{
    // The points argument is stored in hyzl.xfje.
    return run(db, QStringLiteral("INSERT INTO hyzl (cardno, name, xfje, userflag) VALUES (?, ?, ?, ?)"),
               {cardNo, name, points, flag});
}

bool addStaff(QSqlDatabase db, const QString &no, const QString &name)
{
    return run(db, QStringLiteral("INSERT INTO staff (F_staffno, f_staffname) VALUES (?, ?)"), {no, name});
}

bool addAcceptance(QSqlDatabase db, const QString &no, const QString &date, qint64 supplier, qint64 goods,
                   double price)
{
    // The line is inserted only if the head insert succeeded, because && stops at the first false.
    // Quantity is 10, so a price of 2.5 gives F_taxmoney 25.
    return run(db, QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag) "
                                  "VALUES (?, ?, ?, 1, 1)"),
               {no, supplier, date})
        && run(db, QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney) "
                                  "VALUES (?, 1, ?, 10, ?, ?)"),
               {no, goods, price, price * 10});
}

bool setParameter(QSqlDatabase db, const QString &name, const QString &value)
{
    // An unknown name updates no row but still returns true.
    return run(db, QStringLiteral("UPDATE syspara SET F_value = ? WHERE F_name = ?"), {value, name});
}

double scalar(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QVariant v;
    // A failed query or an empty result leaves v null, which gives 0.0.
    run(db, sql, values, &v);
    return v.toDouble();
}

double stockDrift(QSqlDatabase db)
{
    // Absolute differences are summed per goods, so drifts of opposite sign cannot cancel. For
    // example, F_qty 10 against rows of 4 and 5 adds 1. COALESCE turns goods without stock rows,
    // and an empty goods table, into 0.
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(ABS(g.F_qty - COALESCE((SELECT SUM(p.F_qty) FROM singprof p "
                                     "WHERE p.F_spid = g.F_spid), 0))), 0) FROM goods g"));
}

} // namespace SaleFixture
