#pragma once

// A small stocked pharmacy for the stocktaking tests. Location "库房":
//   row 100  goods 1001  qty 10  price 2  supplier 6  shelf "A-1"
//   row 101  goods 1001  qty 7   price 2  supplier 7  shelf "xA"
//   row 102  goods 1002  qty 5   price 3  supplier 6  shelf "B-2"
//   row 103  goods 1003  qty 4   price 1  supplier 7  no shelf, goods packed at "A箱"
//   row 105  goods 1002  qty 0   (left out by the location load, found by a lookup)
// and row 104 (goods 1002, qty 3) at "前台". Goods totals: 1001 17, 1002 8, 1003 4.

#include "docfixture.h"

namespace countfixture {

inline void build()
{
    using docfixture::exec;
    exec(QStringLiteral("INSERT INTO storeloc (F_storeloc, F_loctype, F_flag) VALUES ('库房', '合格品库', 1), "
                        "('前台', '前台', 0)"));
    const char *goods = "INSERT INTO goods (F_spid, bz, F_goodsno, F_goodsname, F_simplename, f_goodstyle, F_goodsunit, "
                        "F_goodsarea, f_wpack, f_saleprice2, F_qty) VALUES (?, 3, ?, ?, ?, '10g', '盒', '广州', ?, ?, ?)";
    exec(QString::fromUtf8(goods), {1001, QStringLiteral("0101"), QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"),
                                     QString(), 3.5, 17});
    exec(QString::fromUtf8(goods), {1002, QStringLiteral("0201"), QStringLiteral("板蓝根颗粒"), QStringLiteral("blg"),
                                     QStringLiteral("B"), 6, 8});
    exec(QString::fromUtf8(goods), {1003, QStringLiteral("0102"), QStringLiteral("阿胶"), QStringLiteral("aj"),
                                     QStringLiteral("A箱"), 2, 4});
    const char *row = "INSERT INTO singprof (F_id, F_spid, F_storeloc, F_qty, F_price, F_goodsproofno, F_enddate, "
                      "F_ksid, F_hjh) VALUES (?, ?, ?, ?, ?, ?, '2028-01-31', ?, ?)";
    auto add = [&](int id, int goodsId, const char *loc, double qty, double price, int supplier, const QVariant &shelf) {
        exec(QString::fromUtf8(row), {id, goodsId, QString::fromUtf8(loc), qty, price, QStringLiteral("B%1").arg(id),
                                      supplier, shelf});
    };
    add(100, 1001, "库房", 10, 2, 6, QStringLiteral("A-1"));
    add(101, 1001, "库房", 7, 2, 7, QStringLiteral("xA"));
    add(102, 1002, "库房", 5, 3, 6, QStringLiteral("B-2"));
    add(103, 1003, "库房", 4, 1, 7, QVariant());
    add(104, 1002, "前台", 3, 3, 6, QStringLiteral("A-1"));
    add(105, 1002, "库房", 0, 3, 7, QStringLiteral("B-2"));
    docfixture::setCounter(QStringLiteral("StoreChk"), 1);
}

inline double qty(const char *table, const char *key, qint64 id)
{
    return docfixture::scalar(QStringLiteral("SELECT F_qty FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)),
                              {id})
        .toDouble();
}
inline double stockQty(qint64 id) { return qty("singprof", "F_id", id); }
inline double goodsQty(qint64 id) { return qty("goods", "F_spid", id); }

} // namespace countfixture
