#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// Business partners (table client) as the locate boxes and the documents' supplier boxes look
// them up.
namespace Partners {

enum class Filter {
    All,            // every partner, non-drug suppliers included
    NotKindOne,     // partners whose F_kslx is not 1 (the settlements' supplier pickers)
    Suppliers,      // partners of type '01' (F_clientno), the suppliers
};

// The columns a window's pick list shows for partners, in this order.
enum class Columns {
    Contacts,          // 编号, 名称, 电话, 地址, 联系人, 简码 (the partner window, partner reports)
    Short,             // 编号, 名称, 简码, 地址, 联系人 (supplier boxes of most windows)
    TypeAndPostcode,   // 编号, 名称, 简码, 地址, 联系人, 客商类型, 邮政编码 (acceptance, purchase plan)
};

// What a typed text stands for: none, exactly one (its id and name), or several (then `pick`
// lists them for the pick list with the chosen columns, in id order).
struct Lookup {
    int count = 0;   // 0, 1, or 2 for "two or more"
    qint64 id = 0;   // when count is 1
    QString name;    // when count is 1
    PickQuery pick;  // the rows, for the pick list
    DbResult status; // a failed read: count 0 with the reason here, never "no partner"
};

// Partners whose id equals the trimmed text (only when it is a whole number an id can be) or
// whose short code contains it, letter case ignored; every partner for an empty text. Reads at
// most two rows to answer.
Lookup lookup(const QString &text, Filter filter, Columns columns,
              const QSqlDatabase &db = QSqlDatabase::database());

} // namespace Partners
