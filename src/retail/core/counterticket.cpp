/*
 * Pairs the goods column list of a handed-over line with its reader, so the SELECT text and the
 * column positions stay in step.
 */
#include "retail/core/counterticket.h"

#include <QSqlQuery>

QString counterGoodsColumns()
{
    return QStringLiteral("g.F_goodsname, g.F_goodstyle, g.F_goodsarea, g.F_goodsunit, g.f_saleprice2, g.F_hyj, "
                          "g.f_dbsl, g.F_qty");
}

// Reads eight consecutive columns. With first = 15 they are 15 to 22; spid and any later columns
// are left to the caller.
CounterGoods counterGoodsAt(const QSqlQuery &q, int first)
{
    CounterGoods g;
    g.name = q.value(first).toString();
    g.style = q.value(first + 1).toString();
    g.area = q.value(first + 2).toString();
    g.unit = q.value(first + 3).toString();
    g.retailPrice = q.value(first + 4).toDouble();
    g.memberPrice = q.value(first + 5).toDouble();
    g.saleLimit = q.value(first + 6).toDouble();
    g.totalQty = q.value(first + 7).toDouble();
    return g;
}
