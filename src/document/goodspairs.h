#pragma once

#include "document/documentkind.h"
#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class DocumentLines;

// Goods that must not be given together (pwjj): per goods, the goods listed against it with a
// reason. A pair is stored under the goods whose list it was entered in; the prescription
// checks both directions.
namespace GoodsPairs {

// The pairs grid: 0 row number, 1 goods id (typed, looked up), 2-5 the goods, 6 reason typed,
// and a hidden 7: the id the row's goods was filled with, so a retyped id is never saved.
enum Column { LineNo, GoodsId, Name, Spec, Unit, Origin, Reason, FilledId };
const DocumentKind &kind();

// Goods items a typed text stands for; rows aliased 编号, 名称, 规格, 产地, 单位, 数量, 参考价.
LineLookup findGoods(const QString &text, const QSqlDatabase &db = QSqlDatabase::database());
// Writes a goods row (by those aliases) into line `row`; the reason is emptied.
void fillLine(DocumentLines &lines, int row, const QVariantMap &goods);
// Typing a new id: the row shows no goods until a lookup fills it again.
void goodsRetyped(DocumentLines &lines, int row);

// The goods listed against `goods`, in the order they were entered.
DbResult load(qint64 goods, DocumentLines *lines, const QSqlDatabase &db = QSqlDatabase::database());

// Replaces the list of `goods` by the grid's rows with an id and a name, in one transaction.
// A row whose id is not the goods it was filled with, or no goods item, fails the whole save;
// a goods on two rows is stored once.
DbResult save(qint64 goods, const DocumentLines &lines, const QSqlDatabase &db = QSqlDatabase::database());

// Is `goods` paired with any of `others`, in either direction?
DbResult conflicts(qint64 goods, const QList<qint64> &others, bool *found,
                   const QSqlDatabase &db = QSqlDatabase::database());

} // namespace GoodsPairs
