#pragma once

// A small purchasing shop for the document tests: goods, suppliers, staff and acceptances.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace docfixture {

// Runs a statement with bound values; a fixture that cannot be written stops the test run.
inline QSqlQuery run(const QString &sql, const QVariantList &values = {}, QSqlDatabase db = QSqlDatabase::database())
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

inline void exec(const QString &sql, const QVariantList &values = {}) { run(sql, values); }

// The first value of the first row (invalid when there is no row).
inline QVariant scalar(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = run(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

inline qint64 addGoods(const QString &name, const QString &shortCode, double buyPrice, double qty = 0, int stopped = 0)
{
    return scalar(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_simplename, f_goodstyle, F_goodsunit, F_goodsarea, "
                                 "f_buyprice, F_qty, f_tgflag) VALUES (3, ?, ?, '10g', '盒', '广州', ?, ?, ?) RETURNING F_spid"),
                  {name, shortCode, buyPrice, qty, stopped}).toLongLong();
}

inline qint64 addClient(const QString &name, const QString &shortCode)
{
    return scalar(QStringLiteral("INSERT INTO client (F_clientname, F_simplename) VALUES (?, ?) RETURNING F_ksid"),
                  {name, shortCode}).toLongLong();
}

inline void addStaff(const QString &no, const QString &name, const QString &jm)
{
    exec(QStringLiteral("INSERT INTO staff (F_staffno, f_staffname, f_jm) VALUES (?, ?, ?)"), {no, name, jm});
}

// One acceptance (or return: flag -1) of one goods line.
inline void addAcceptance(const QString &no, const QString &date, qint64 supplier, qint64 goods, int flag, int checked,
                          double price = 1)
{
    exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag) VALUES (?, ?, ?, ?, ?)"),
         {no, supplier, date, flag, checked});
    exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_taxprice) VALUES (?, 1, ?, ?)"), {no, goods, price});
}

inline void setCounter(const QString &key, int value)
{
    exec(QStringLiteral("UPDATE sysid SET f_curvalue = ? WHERE f_proofname = ?"), {value, key});
}

} // namespace docfixture
