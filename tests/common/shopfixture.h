/*
 * Inserts test rows through the default database connection with prepared statements bound in
 * order, and ends the whole test process through qFatal when an insert or a count fails. addGoods
 * inserts goods with F_qty 0 and returns the new F_spid from RETURNING. addStock then creates a
 * stock row and its receipt ledger line through Stock::StockService, so addGoods comes first, and
 * goodsQty reads F_qty back.
 */
#pragma once

// A small shop for tests: locations, goods categories, goods with stock rows made through the
// stock service, staff, members and doctors.

#include "stock/core/stockposting.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

namespace shop {

// QSqlQuery without a database argument uses the default connection, so a TestDatabase opened
// without a name must exist before any helper here runs.
inline void exec(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

inline void addLocation(const QString &name, const QString &type, int flag)
{
    // The same name fills both F_storeloc and F_simplename.
    exec(QStringLiteral("INSERT INTO storeloc (F_storeloc, F_simplename, F_loctype, F_flag) VALUES (?, ?, ?, ?)"),
         {name, name, type, flag});
}

// A goods category: level 1 top category, 2 sub-category.
inline void addCategory(int level, const QString &code, const QString &name)
{
    exec(QStringLiteral("INSERT INTO goods (bz, F_goodsno, F_goodsname) VALUES (?, ?, ?)"), {level, code, name});
}

inline int countRows(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A query that returns no row counts as a failure, so the SQL should be an aggregate such as
    // SELECT COUNT(*).
    if (!q.exec() || !q.next())
        qFatal("count: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

struct Goods {
    QString name;
    QString shortCode;
    QString entryCode;
    double retail = 0;
    double member = 0;
    double limit = 0;
    int stopped = 0; // f_tsflag
    // Goods fall under category code 0101 unless the test sets another.
    QString category = QStringLiteral("0101"); // F_goodsno
};

inline qint64 addGoods(const Goods &g)
{
    QSqlQuery q;
    // bz is 3 for goods, beside levels 1 and 2 that addCategory writes into the same table.
    q.prepare(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_simplename, F_goodsentry, f_goodstyle, F_goodsunit, "
                             "F_goodsarea, f_saleprice2, F_hyj, f_dbsl, f_tsflag, f_wpack, F_qty, F_goodsno) "
                             "VALUES (3, ?, ?, ?, '10片', '盒', '广州', ?, ?, ?, ?, 'A1', 0, ?) RETURNING F_spid"));
    for (const QVariant &v :
         QVariantList{g.name, g.shortCode, g.entryCode, g.retail, g.member, g.limit, g.stopped, g.category})
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        qFatal("goods: %s", qPrintable(q.lastError().text()));
    return q.value(0).toLongLong();
}

// A stock row as a receipt creates it; the goods' total follows. Returns the stock id.
inline qint64 addStock(qint64 goodsId, const QString &location, double qty, const QString &expiry,
                       const QString &batch = QString(), double price = 4.0, qint64 supplier = 9)
{
    Stock::NewStockRow row;
    row.goodsId = goodsId;
    row.location = location;
    row.qty = qty;
    row.price = price;
    row.money = qty * price;
    // Without a batch, the number is P plus the expiry, so expiry 2025-06-30 gives P2025-06-30.
    // Money is qty times price: qty 10 at the default 4.0 gives 40.
    row.batchNo = batch.isEmpty() ? QStringLiteral("P") + expiry : batch;
    row.expiry = expiry;
    row.supplierId = supplier;
    // The entry date and proof number are fixed, so every stock row made here reads as a receipt
    // of the same day.
    row.entryDate = QStringLiteral("2024-01-02");
    Stock::LedgerRow ledger;
    ledger.proofNo = QStringLiteral("RK0000001");
    ledger.kind = Stock::Kind::Receipt;
    ledger.qty = qty;
    ledger.money = row.money;
    ledger.date = row.entryDate;
    const Stock::StockResult r = Stock::StockService().createRow(row, ledger);
    if (!r)
        qFatal("stock: %s", qPrintable(r.reason));
    return r.stockId;
}

inline void addStaff(const QString &no, const QString &name, const QString &shortCode)
{
    exec(QStringLiteral("INSERT INTO staff (F_staffno, f_staffname, f_jm, f_editflag) VALUES (?, ?, ?, 0)"),
         {no, name, shortCode});
}

inline void addMember(const QString &card, const QString &name, const QString &flag, double spent,
                      const QString &phone = QString())
{
    // The card number also fills bh.
    exec(QStringLiteral("INSERT INTO hyzl (cardno, name, userflag, xfje, phone, bh) VALUES (?, ?, ?, ?, ?, ?)"),
         {card, name, flag, spent, phone, card});
}

inline void addDoctor(const QString &name, double fee)
{
    exec(QStringLiteral("INSERT INTO ys (ys, zf) VALUES (?, ?)"), {name, fee});
}

inline double goodsQty(qint64 goodsId)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"));
    q.addBindValue(goodsId);
    // -1 tells a missing goods row apart from zero stock.
    return q.exec() && q.next() ? q.value(0).toDouble() : -1;
}

} // namespace shop
