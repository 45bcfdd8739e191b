#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// New retail and member prices for goods: what the price adjustment sheet looks up and what
// its save does to the goods. The sheet's head and lines are written by the document store.
namespace PriceAdjustment {

// The goods items (not the category rows) a text typed in the sheet's 编号 column stands for,
// as pick-list rows 编号 名称 规格 产地 单位 数量 零售价 会员价; every goods item for an empty text.
PickQuery goods(const QString &typed, const QSqlDatabase &db = QSqlDatabase::database());

// Whether a price cell holds a price: a number of 0 or more. A negative retail price would pay
// money out at the counter.
bool isPrice(const QString &text);

// One line of a sheet being saved.
struct Change {
    qint64 goodsId = 0;
    QString retail;        // the new retail price as typed
    QString member;        // the new member price as typed; empty keeps the goods' member price
                           // (only beside an unchanged retail price)
    // Filled by apply(): the prices the goods had in the save's transaction and what is stored.
    QString oldRetail;     // number text
    QString oldMember;     // number text; empty when the goods has none
    QString storedRetail;  // number text of the price set
    QString storedMember;  // the member price the goods has afterwards (number text or empty)
    bool changed = false;  // false: both prices were already so; nothing was written for it
};

// Inside the caller's transaction, line after line: reads the goods' prices as they are now,
// and for a line that changes one of them sets both (the update must hit the one goods row).
// A line naming no goods item, or holding a price that is not one, fails the whole save.
DbResult apply(const QSqlDatabase &db, QList<Change> *changes);

} // namespace PriceAdjustment
