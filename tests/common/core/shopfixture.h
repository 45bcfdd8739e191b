#pragma once

// The one shop every test builds on: locations, goods categories and the goods catalogue's
// sample, goods with stock rows made through the stock service (as receipts make them), staff,
// members, doctors, suppliers and acceptances. Helpers without a connection use the default one.

#include "platform/core/dialect.h"
#include "stock/core/stockposting.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>
#include <QVariantMap>

namespace shop {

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
    QString category = QStringLiteral("0101"); // F_goodsno
};

// Goods a lookup can confuse: codes holding each other's text, letter case, LIKE's own
// characters, a stopped item and (with no stock given) one without stock.
inline QList<Goods> confusableGoods()
{
    return {
        {QStringLiteral("阿莫西林"), QStringLiteral("amxl"), QStringLiteral("6901234567890"), 12.5, 11},
        {QStringLiteral("阿莫西林颗粒"), QStringLiteral("AMXLKL"), QStringLiteral("6901234500001"), 9, 8},
        {QStringLiteral("板蓝根"), QStringLiteral("blg"), QStringLiteral("69%5_77"), 8, 7},
        {QStringLiteral("停售药"), QStringLiteral("tsy"), QStringLiteral("6907777777777"), 5, 5, 0, 1},
        {QStringLiteral("无库存"), QStringLiteral("wkc"), QStringLiteral("6908888888888"), 5, 5},
    };
}

// A goods item with these column values (bz 3 is added); the id it got.
inline qint64 insertGoods(const QVariantMap &columns, const QSqlDatabase &db = QSqlDatabase::database())
{
    QStringList names{QStringLiteral("bz")};
    QStringList marks{QStringLiteral("3")};
    QSqlQuery q(db);
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
    }
    q.prepare(QStringLiteral("INSERT INTO goods (") + names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',')
              + QStringLiteral(") RETURNING F_spid"));
    for (const QVariant &v : columns)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        qFatal("goods: %s", qPrintable(q.lastError().text()));
    return q.value(0).toLongLong();
}

inline qint64 addGoods(const Goods &g)
{
    return insertGoods({{QStringLiteral("F_goodsname"), g.name}, {QStringLiteral("F_simplename"), g.shortCode},
                        {QStringLiteral("F_goodsentry"), g.entryCode}, {QStringLiteral("f_goodstyle"), QStringLiteral("10片")},
                        {QStringLiteral("F_goodsunit"), QStringLiteral("盒")}, {QStringLiteral("F_goodsarea"), QStringLiteral("广州")},
                        {QStringLiteral("f_saleprice2"), g.retail}, {QStringLiteral("F_hyj"), g.member},
                        {QStringLiteral("f_dbsl"), g.limit}, {QStringLiteral("f_tsflag"), g.stopped},
                        {QStringLiteral("f_wpack"), QStringLiteral("A1")}, {QStringLiteral("F_qty"), 0},
                        {QStringLiteral("F_goodsno"), g.category}});
}

// How a test receipt brings stock in.
struct Receipt {
    QString batch;                                   // empty: "P" and the expiry
    QString entryDate = QStringLiteral("2024-01-02");
    QString proofNo = QStringLiteral("RK0000001");   // the ledger row's
    QString rowProofNo;                              // the stock row's, when it keeps one
    double price = 4.0;
    qint64 supplier = 9;
};

// A stock row as a receipt creates it, with its ledger row; the goods' total follows. Returns
// the stock id, 0 when the stock service refused (and says why in the log).
inline qint64 receive(const QSqlDatabase &db, qint64 goodsId, const QString &location, double qty,
                      const QString &expiry, const Receipt &r = {})
{
    Stock::NewStockRow row;
    row.goodsId = goodsId;
    row.location = location;
    row.qty = qty;
    row.price = r.price;
    row.money = qty * r.price;
    row.batchNo = r.batch.isEmpty() ? QStringLiteral("P") + expiry : r.batch;
    row.expiry = expiry;
    row.supplierId = r.supplier;
    row.entryDate = r.entryDate;
    row.proofNo = r.rowProofNo;
    Stock::LedgerRow ledger;
    ledger.proofNo = r.proofNo;
    ledger.kind = Stock::Kind::Receipt;
    ledger.qty = qty;
    ledger.money = row.money;
    ledger.date = row.entryDate;
    const Stock::StockResult result = Stock::StockService(db).createRow(row, ledger);
    if (!result)
        qWarning("stock: %s", qPrintable(result.reason));
    return result.ok ? result.stockId : 0;
}

inline qint64 addStock(qint64 goodsId, const QString &location, double qty, const QString &expiry,
                       const QString &batch = QString(), double price = 4.0, qint64 supplier = 9)
{
    Receipt r;
    r.batch = batch;
    r.price = price;
    r.supplier = supplier;
    const qint64 id = receive(QSqlDatabase::database(), goodsId, location, qty, expiry, r);
    if (!id)
        qFatal("stock refused");
    return id;
}

inline void addStaff(const QString &no, const QString &name, const QString &shortCode)
{
    exec(QStringLiteral("INSERT INTO staff (F_staffno, f_staffname, f_jm, f_editflag) VALUES (?, ?, ?, 0)"),
         {no, name, shortCode});
}

inline void addMember(const QString &card, const QString &name, const QString &flag, double spent,
                      const QString &phone = QString())
{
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
    return q.exec() && q.next() ? q.value(0).toDouble() : -1;
}

// A goods item of the catalogue, with the texts the goods editor shows.
struct CatalogueGoods {
    QString code, name, shortCode, entry, style, unit, area, producer, fileno, drugform, ccway;
};

inline qint64 addCatalogueGoods(const CatalogueGoods &g)
{
    return insertGoods({{QStringLiteral("F_goodsno"), g.code}, {QStringLiteral("F_goodsname"), g.name},
                        {QStringLiteral("F_simplename"), g.shortCode}, {QStringLiteral("F_goodsentry"), g.entry},
                        {QStringLiteral("f_goodstyle"), g.style}, {QStringLiteral("F_goodsunit"), g.unit},
                        {QStringLiteral("F_goodsarea"), g.area}, {QStringLiteral("F_produceowner"), g.producer},
                        {QStringLiteral("f_fileno"), g.fileno}, {QStringLiteral("F_drugform"), g.drugform},
                        {QStringLiteral("f_ccway"), g.ccway}, {QStringLiteral("f_saleprice2"), 12.5}});
}

struct CatalogueIds {
    qint64 amoxicillin, cefradine, yinqiao, ganmaoling, banlangen;
};

// The goods catalogue: two top categories, three sub-categories (0201 empty), five goods items.
inline CatalogueIds seedCatalogue()
{
    addCategory(1, QStringLiteral("01"), QStringLiteral("西药"));
    addCategory(1, QStringLiteral("02"), QStringLiteral("中成药"));
    addCategory(2, QStringLiteral("0101"), QStringLiteral("抗生素"));
    addCategory(2, QStringLiteral("0102"), QStringLiteral("感冒药"));
    addCategory(2, QStringLiteral("0201"), QStringLiteral("清热剂"));
    CatalogueIds ids;
    ids.amoxicillin = addCatalogueGoods({"0101", "阿莫西林胶囊", "amxljn", "A001", "0.25g*24粒", "盒", "珠海", "联邦制药",
                                "国药准字H001", "胶囊剂", "密封"});
    ids.cefradine = addCatalogueGoods({"0101", "头孢拉定胶囊", "tbldjn", "A002", "0.25g*20粒", "盒", "上海", "上海制药",
                              "国药准字H002", "胶囊剂", "阴凉"});
    ids.yinqiao = addCatalogueGoods({"0102", "维C银翘片", "w yqp", "B001", "12片", "板", "天津", "天津中药", "国药准字Z003",
                            "片剂", "干燥"});
    ids.ganmaoling = addCatalogueGoods({"0102", "999感冒灵", "   gml", "B999", "10g*9袋", "盒", "深圳", "华润三九",
                               "国药准字Z004", "颗粒剂", "密封"});
    ids.banlangen = addCatalogueGoods({"0102", "板蓝根颗粒", "blgkl", "B002", "10g*20袋", "袋", "广州", "白云山",
                              "国药准字Z005", "颗粒剂", "干燥"});
    return ids;
}

// The list of indications appears with the first login; the tests make it the same way.
inline void makeIndicationList(const QStringList &names)
{
    QSqlQuery q;
    if (!q.exec(Dialect(QSqlDatabase::database())
                    .translateSchema(QStringLiteral("CREATE TABLE IF NOT EXISTS bl (id {{ID}}, name {{CI}})"))))
        qFatal("bl: %s", qPrintable(q.lastError().text()));
    for (const QString &n : names) {
        q.prepare(QStringLiteral("INSERT INTO bl (name) VALUES (?)"));
        q.addBindValue(n);
        q.exec();
    }
}

inline QVariant goodsValue(qint64 id, const QString &column)
{
    QSqlQuery q;
    // The column names come from the tests themselves.
    q.prepare(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM goods WHERE F_spid = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

// ---- On a given connection (the tills and ticket saves use several): a front location (the
// default), a second front one and a back store, a supplier, members, staff, goods with stock.

inline bool runStatement(QSqlDatabase db, const QString &sql, const QVariantList &values, QVariant *first = nullptr)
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

inline bool addLocations(QSqlDatabase db)
{
    return runStatement(db, QStringLiteral("INSERT INTO storeloc (F_storeloc, F_loctype, F_flag) VALUES ('前台', '前台', 0), "
                                           "('前台二', '前台', 1), ('库房', '合格品库', 1)"),
                        {});
}

inline qint64 addSupplier(QSqlDatabase db, const QString &name, int flag = 0)
{
    QVariant id;
    runStatement(db,
                 QStringLiteral("INSERT INTO client (F_clientno, F_clientname, f_flag) VALUES ('01', ?, ?) RETURNING F_ksid"),
                 {name, flag}, &id);
    return id.toLongLong();
}

inline qint64 addGoods(QSqlDatabase db, const QString &name, double retail, double member, double lowQty = 0,
                       const QString &shortCode = QString())
{
    return insertGoods({{QStringLiteral("F_goodsno"), QStringLiteral("0101")}, {QStringLiteral("F_goodsname"), name},
                        {QStringLiteral("f_goodstyle"), QStringLiteral("10片")},
                        {QStringLiteral("F_goodsunit"), QStringLiteral("盒")},
                        {QStringLiteral("F_goodsarea"), QStringLiteral("广州")},
                        {QStringLiteral("F_simplename"), shortCode}, {QStringLiteral("f_saleprice2"), retail},
                        {QStringLiteral("F_hyj"), member}, {QStringLiteral("f_lowqty"), lowQty},
                        {QStringLiteral("f_dbsl"), 0}, {QStringLiteral("f_tsflag"), 0}},
                       db);
}

// A stock row at a location, with its receipt ledger row; returns its id (0 on failure).
inline qint64 addStock(QSqlDatabase db, qint64 goods, double qty, const QString &location = QStringLiteral("前台"),
                       const QString &expiry = QStringLiteral("2027-06-30"), qint64 supplier = 0, double price = 1.0)
{
    Receipt r;
    r.batch = QStringLiteral("B") + expiry;
    r.entryDate = QStringLiteral("2026-01-01");
    r.proofNo = r.rowProofNo = QStringLiteral("JH0000001");
    r.price = price;
    r.supplier = supplier;
    return receive(db, goods, location, qty, expiry, r);
}

inline bool addMember(QSqlDatabase db, const QString &cardNo, const QString &name, double points,
                      const QString &flag = QStringLiteral("0"))
{
    return runStatement(db, QStringLiteral("INSERT INTO hyzl (cardno, name, xfje, userflag) VALUES (?, ?, ?, ?)"),
                        {cardNo, name, points, flag});
}

inline bool addStaff(QSqlDatabase db, const QString &no, const QString &name)
{
    return runStatement(db, QStringLiteral("INSERT INTO staff (F_staffno, f_staffname) VALUES (?, ?)"), {no, name});
}

// An audited acceptance of one goods from a supplier on a date, at a price.
inline bool addAcceptance(QSqlDatabase db, const QString &no, const QString &date, qint64 supplier, qint64 goods,
                   double price)
{
    return runStatement(db, QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag) "
                                           "VALUES (?, ?, ?, 1, 1)"),
                        {no, supplier, date})
        && runStatement(db, QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney) "
                                           "VALUES (?, 1, ?, 10, ?, ?)"),
                        {no, goods, price, price * 10});
}

inline bool setParameter(QSqlDatabase db, const QString &name, const QString &value)
{
    return runStatement(db, QStringLiteral("UPDATE syspara SET F_value = ? WHERE F_name = ?"), {value, name});
}

inline double scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QVariant v;
    runStatement(db, sql, values, &v);
    return v.toDouble();
}

// goods.F_qty minus the sum of the goods' stock rows, over all goods (0 when they agree).
inline double stockDrift(QSqlDatabase db)
{
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(ABS(g.F_qty - COALESCE((SELECT SUM(p.F_qty) FROM singprof p "
                                     "WHERE p.F_spid = g.F_spid), 0))), 0) FROM goods g"));
}

} // namespace shop
