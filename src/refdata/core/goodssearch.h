#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// Goods by what a user typed: the goods whose id is the text (when it is a whole number an id
// can be) or whose entry code or short code contains it, letter case ignored; every goods of
// the filter for an empty text. The one search every window uses, so the counter, the
// catalogue and the documents find the same goods for the same text.
class GoodsSearch
{
public:
    enum Filter {
        GoodsItems = 0x1, // goods (bz 3), not categories
        InStock = 0x2,    // total stock above zero
        ForSale = 0x4,    // not stopped from sale (f_tsflag 0)
        Purchasable = 0x8, // not stopped from purchase (f_tgflag 0 or unset)
        NonZeroStock = 0x10, // total stock other than zero (negative stock included)
        // A text that is the id of such a goods stands for that goods alone, not also for the
        // goods whose codes hold the digits (the stock browsers' 商品定位).
        IdAlone = 0x20,
        // The text is looked for in the short code alone, not in the entry code (the stock
        // browsers' 商品定位).
        ShortCodeOnly = 0x40,
    };
    Q_DECLARE_FLAGS(Filters, Filter)

    // What a text stands for, read without reading every match: none, one (its id), or
    // several (count 2), when the pick list shows them.
    struct Answer {
        int count = 0;
        qint64 id = 0;
        DbResult status; // a failed read: count 0 with the reason here, never "no goods"
    };

    explicit GoodsSearch(Filters filters = GoodsItems, QSqlDatabase db = QSqlDatabase::database());

    Answer find(const QString &text) const;

    // SELECT `columns` FROM goods for the same goods, ordered by `orderBy` (empty: no order),
    // for the pick list, which reads its rows as they are shown.
    PickQuery pick(const QString &text, const QString &columns, const QString &orderBy = QString()) const;

private:
    QString filterCondition(const QString &alias) const;
    // The id `text` stands for alone under IdAlone: a goods of the filter with that id, else 0.
    qint64 aloneId(const QString &text, DbResult *status) const;

    QSqlDatabase mDb;
    Filters mFilters;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GoodsSearch::Filters)
