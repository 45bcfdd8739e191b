#pragma once

#include "refdata/core/goodssearch.h"
#include "retail/core/ticketmodel.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The counter's reads: goods by what the cashier typed, and a goods item's front stock.
class CounterLookup
{
public:
    // minusStoresFlag: the system parameter as read; "0" means stock may not go negative.
    explicit CounterLookup(const QString &minusStoresFlag, QSqlDatabase db = QSqlDatabase::database());

    // Goods for sale whose entry code or short code contains the text, or whose id is the
    // text. While stock may not go negative only goods with stock are found. What Enter on a
    // typed code asks: none, one or several, without reading every match.
    GoodsSearch::Answer search(const QString &typed) const;
    // Every goods search() finds, most stock first, as the pick list shows them.
    QList<CounterGoods> findGoods(const QString &typed) const;
    // `found` is false when there is no such goods or the read failed (then `status` says why).
    CounterGoods goods(qint64 spid, bool *found = nullptr, DbResult *status = nullptr) const;
    // Front stock rows: the default front location first, then the earliest expiry.
    FrontStock frontStock(qint64 spid) const;

    // The statement and values the pick list shows when several goods match.
    QString pickSql(const QString &typed, QVariantList *values) const;

private:
    QSqlDatabase mDb;
    bool mNoNegativeStock;
    GoodsSearch mSearch;
};
