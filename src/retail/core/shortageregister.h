#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// The shortage register (table qhdj): goods to order, entered by hand or by a sale that takes
// a goods below its low-stock mark. Entries have no status; they stay until deleted.
namespace ShortageRegister {

// The pick list's columns for goods a typed code stands for.
QString pickColumns();

// One hand entry.
struct Entry {
    QString date;       // yyyy-MM-dd
    qint64 goodsId = 0;
    double quantity = 0; // 订货数量
    double price = 0;    // the goods' purchase price when it was looked up
    QString remark;
    QString user;
};
// One row; no transaction, as it is one statement.
DbResult add(const Entry &entry, const QSqlDatabase &db = QSqlDatabase::database());

// The supplier of the goods' newest audited acceptance, trimmed; empty when it was never
// accepted. False and *error when the database refused.
bool lastSupplier(qint64 goodsId, QString *supplier, QString *error,
                  const QSqlDatabase &db = QSqlDatabase::database());

// The list's rows in entry order: f_id, f_date, F_spid, F_GoodsName, F_Goodstyle, F_GoodsUnit,
// F_GoodsArea, F_dhsj, F_Qty (the goods' total stock), F_dj, zz, F_remark, F_djr, F_MEDGoodsNo.
// The entries of one day; zz stays empty.
PickQuery day(const QString &date);
// The entries from `from` to `to` (yyyy-MM-dd, both included), of one purchase type
// (goods.f_medgoodsno) when the trimmed `type` is not empty; zz is what audited acceptances
// of the same period brought of the goods.
PickQuery period(const QString &from, const QString &to, const QString &type);

DbResult remove(qint64 id, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace ShortageRegister
