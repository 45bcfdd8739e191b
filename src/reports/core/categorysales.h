#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Retail sales of a date range per goods with cost (quantity × the purchase price of the
// line's stock row), gross profit and the goods' present stock, limited by category and by
// the supplier of the sold stock rows.
namespace CategorySales {

struct Filter {
    QString start; // yyyy-MM-dd
    QString end;
    QString topCategory; // two-character code; empty: any
    QString subCategory; // four-character code; empty: any
    QString supplier;    // supplier id; empty: any
};

// F_spid (text), F_goodsname, F_goodstyle, F_goodsunit, F_goodsarea, qty, money, cb, ml,
// kc and kcje (both text), and on every row the sums over all rows: qty_total, money_total,
// cb_total, ml_total. Lines without their stock row, goods or head are not counted.
PickQuery summary(const Filter &f, const QSqlDatabase &db = QSqlDatabase::database());

// The codes of the top categories (bz 1) and of the sub-categories (bz 2), trimmed.
DbResult topCategories(QStringList *codes, const QSqlDatabase &db = QSqlDatabase::database());
DbResult subCategories(QStringList *codes, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace CategorySales
