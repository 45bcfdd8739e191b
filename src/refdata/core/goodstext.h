#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The words that describe goods on every list: name, 规格 (pack size), origin and unit, selected
// as F_goodsname, f_goodstyle, F_goodsarea, F_goodsunit in this order from column `first` on.
inline void readGoodsText(const QSqlQuery &q, int first, QString *name, QString *style, QString *area,
                          QString *unit)
{
    *name = q.value(first).toString();
    *style = q.value(first + 1).toString();
    *area = q.value(first + 2).toString();
    *unit = q.value(first + 3).toString();
}
