#pragma once

// Drug stock for the quality record tests: locations, drugs and non-drugs, suppliers and stock
// rows with expiries, shelves and maintenance stamps relative to today.

#include "docfixture.h"

#include <QDate>

namespace qualityfixture {

using docfixture::exec;
using docfixture::scalar;

inline QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

inline void addLocation(const QString &name)
{
    exec(QStringLiteral("INSERT INTO storeloc (F_storeloc) VALUES (?)"), {name});
}

inline qint64 addDrug(const QString &name, const QString &code, const QString &kind = QStringLiteral("药品"),
                     int keyVariety = 0, const QString &shelfCode = QString())
{
    return scalar(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_simplename, f_goodstyle, F_goodsunit, F_goodsarea, "
                                 "splx, f_storekeepflag, f_wpack) VALUES (3, ?, ?, '10g', '盒', '广州', ?, ?, ?) "
                                 "RETURNING F_spid"),
                  {name, code, kind, keyVariety, shelfCode.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : shelfCode})
        .toLongLong();
}

inline qint64 addSupplier(const QString &name, int nonDrug)
{
    return scalar(QStringLiteral("INSERT INTO client (F_clientname, F_simplename, f_flag) VALUES (?, ?, ?) RETURNING F_ksid"),
                  {name, name, nonDrug})
        .toLongLong();
}

// One stock row; `supplier` and `maintained` (f_yhdate) null when invalid.
inline qint64 addStock(qint64 goods, const QString &location, double qty, double price, const QString &expiry,
                       const QVariant &supplier, const QString &shelf = QString(), const QVariant &maintained = QVariant())
{
    return scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_money, F_goodsproofno, "
                                 "F_enddate, F_ksid, F_jrdate, F_hjh, f_yhdate) VALUES (?, ?, ?, ?, ?, 'B001', ?, ?, ?, ?, ?) "
                                 "RETURNING F_id"),
                  {goods, location, qty, price, qty * price, expiry,
                   supplier.isValid() ? supplier : QVariant(QMetaType::fromType<qlonglong>()), day(-200), shelf,
                   maintained.isValid() ? maintained : QVariant(QMetaType::fromType<QString>())})
        .toLongLong();
}

// The near-expiry shop at 前台: A (expires in 10 days, 2 x 3.25), B (in 60 days), C (expired 5
// days ago, 4 x 2.00), and rows that must never be listed: a non-drug, a drug of a non-drug
// supplier, one out of stock and one at another location, all expiring tomorrow.
struct NearExpiryShop {
    qint64 a = 0, b = 0, c = 0;
    qint64 supplier = 0;
};

inline NearExpiryShop nearExpiryShop()
{
    NearExpiryShop s;
    addLocation(QStringLiteral("前台"));
    addLocation(QStringLiteral("仓库"));
    s.supplier = addSupplier(QStringLiteral("药材公司"), 0);
    const qint64 sundries = addSupplier(QStringLiteral("百货公司"), 1);
    s.a = addDrug(QStringLiteral("药A"), QStringLiteral("ya"));
    s.b = addDrug(QStringLiteral("药B"), QStringLiteral("yb"));
    s.c = addDrug(QStringLiteral("药C"), QStringLiteral("yc"));
    const qint64 towel = addDrug(QStringLiteral("毛巾"), QStringLiteral("mj"), QStringLiteral("非药品"));
    const qint64 d = addDrug(QStringLiteral("药D"), QStringLiteral("yd"));
    addStock(s.a, QStringLiteral("前台"), 2, 3.25, day(10), s.supplier);
    addStock(s.b, QStringLiteral("前台"), 1, 5, day(60), s.supplier);
    addStock(s.c, QStringLiteral("前台"), 4, 2, day(-5), s.supplier);
    addStock(towel, QStringLiteral("前台"), 1, 1, day(1), s.supplier);
    addStock(d, QStringLiteral("前台"), 1, 1, day(1), sundries);
    addStock(d, QStringLiteral("前台"), 0, 1, day(1), s.supplier);
    addStock(d, QStringLiteral("仓库"), 1, 1, day(1), s.supplier);
    return s;
}

// The maintenance shop at 前台 (since date 30 days ago): R1 never maintained, R2 maintained 5
// days ago, R3 60 days ago, R4 a key variety maintained 5 days ago, R5 maintained 5 days ago
// but expiring in 100 days. Shelves: R1 "A1-02", R2 "A1", R3 "B2", R4 "A10", R5 "C1".
struct MaintenanceShop {
    qint64 r[6] = {};
    qint64 goods[6] = {};
};

inline MaintenanceShop maintenanceShop()
{
    MaintenanceShop s;
    addLocation(QStringLiteral("前台"));
    const qint64 supplier = addSupplier(QStringLiteral("药材公司"), 0);
    const QStringList shelves{QString(), QStringLiteral("A1-02"), QStringLiteral("A1"), QStringLiteral("B2"),
                              QStringLiteral("A10"), QStringLiteral("C1")};
    const QVariantList stamps{QVariant(), QVariant(), day(-5), day(-60), day(-5), day(-5)};
    for (int i = 1; i <= 5; ++i) {
        s.goods[i] = addDrug(QStringLiteral("养护药%1").arg(i), QStringLiteral("yhy%1").arg(i), QStringLiteral("药品"),
                             i == 4 ? 1 : 0);
        s.r[i] = addStock(s.goods[i], QStringLiteral("前台"), 3, 2, i == 5 ? day(100) : day(400), supplier, shelves[i],
                          stamps[i]);
    }
    return s;
}

// The display shop at 前台: X on stock shelf A1 (2 x 1.50), Y whose goods shelf code is A1
// though its stock row lies on B3 (1 x 4), Z on shelf A10 (1 x 1).
inline void displayShop()
{
    addLocation(QStringLiteral("前台"));
    const qint64 supplier = addSupplier(QStringLiteral("药材公司"), 0);
    addStock(addDrug(QStringLiteral("X"), QStringLiteral("x")), QStringLiteral("前台"), 2, 1.5, day(300), supplier,
             QStringLiteral("A1"));
    addStock(addDrug(QStringLiteral("Y"), QStringLiteral("y"), QStringLiteral("药品"), 0, QStringLiteral("A1")),
             QStringLiteral("前台"), 1, 4, day(300), supplier, QStringLiteral("B3"));
    addStock(addDrug(QStringLiteral("Z"), QStringLiteral("z")), QStringLiteral("前台"), 1, 1, day(300), supplier,
             QStringLiteral("A10"));
}

} // namespace qualityfixture
