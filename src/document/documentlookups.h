#pragma once

#include "document/documentkind.h"
#include "refdata/core/goodssearch.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class DocumentLines;

// Lookups the document forms share: buyers among the staff and purchasable goods. Each
// answers none, one or several (then the rows for the pick list); typed text is bound.
// Suppliers are looked up with Partners::lookup.
namespace DocumentLookups {

struct StaffAnswer {
    int count = 0;  // 0, 1, or 2 for "two or more"
    QString name;   // when count is 1
    PickQuery pick; // 编号, 名称, 简码, 地址, 电话
    DbResult status;
};

// Reads up to two rows of `pick` to tell none, one or several apart; the one row by alias.
DbResult countRows(const QSqlDatabase &db, const PickQuery &pick, int *count, QVariantMap *row);

// Staff members (numbers longer than a department's two characters) whose number or short
// code contains the trimmed text; all of them for an empty text.
StaffAnswer buyers(const QString &text, const QSqlDatabase &db = QSqlDatabase::database());

// Goods items that may be bought (not stopped) that the trimmed text stands for: the id when
// it is a whole number, or a short code containing it; all of them for an empty text.
// Rows: 编号, 名称, 规格, 产地, 单位, 数量, 参考价, 零售价, 批文; or `columns` (aliased, the id
// as 编号).
LineLookup purchasableGoods(const QString &text, const QSqlDatabase &db = QSqlDatabase::database());
LineLookup purchasableGoods(const QString &text, const QString &columns,
                            const QSqlDatabase &db = QSqlDatabase::database());

// The goods of `filters` that the trimmed text stands for (GoodsSearch), with the one row and
// the pick list's rows read as `columns` (aliased; the id must be aliased 编号).
LineLookup goods(const QString &text, GoodsSearch::Filters filters, const QString &columns,
                 const QSqlDatabase &db = QSqlDatabase::database());

// Goods items (no categories) the trimmed text stands for, for a line grid outside the
// documents: rows 编号, 名称, 规格, 产地, 单位, 数量, then the aliased `moreColumns`.
LineLookup goodsItems(const QString &text, const QString &moreColumns,
                      const QSqlDatabase &db = QSqlDatabase::database());

// The current stock of a goods by the text of its id cell; empty when there is no such goods.
QString goodsStock(const QString &idText, const QSqlDatabase &db = QSqlDatabase::database());

// Stock rows holding stock (F_qty > 0) at `location` whose goods the text stands for: the goods
// id when the text is a whole number, or a short code containing it (typed as is, not
// trimmed); every such row for an empty text. Rows: 编号, 名称, 规格, 产地, 单位, 数量, 零售价,
// 进价, 批号, 效期, 库存编号, 供应商id.
LineLookup stockRowsAt(const QString &text, const QString &location, const QSqlDatabase &db = QSqlDatabase::database());

// What stock row `idText` holds now, as number text; empty when there is no such row.
QString stockRowQty(const QString &idText, const QSqlDatabase &db = QSqlDatabase::database());

// A goods' stock, retail price and approval number by the text of its id cell; zeros and an
// empty number when there is no such goods.
struct GoodsFacts {
    double stock = 0;
    double retailPrice = 0;
    QString approvalNo;
};
GoodsFacts goodsFacts(const QString &idText, const QSqlDatabase &db = QSqlDatabase::database());

// Every storage location, trimmed, in table order (the order they were entered in).
DbResult storageLocations(QStringList *out, const QSqlDatabase &db = QSqlDatabase::database());

// The columns of a line grid that show its goods.
struct GoodsColumns {
    int id, name, spec, origin, unit;
};

// Puts a chosen goods row of these lookups (编号 trimmed, 名称, 规格, 产地, 单位) into the line's
// goods columns.
void fillGoods(DocumentLines &lines, int row, const QVariantMap &goods, const GoodsColumns &columns);

} // namespace DocumentLookups
