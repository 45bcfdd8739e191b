#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <QVariant>

// A supplier's open purchase lines: lines of his audited, posted acceptances (kind 1), returns
// (-1) and price corrections (7) whose amount is not yet fully written off (by at least a fen).
// The settlement windows pick the lines they pay from here.
namespace OpenLines {

enum class Shape {
    ByAmount,    // 日期, 编号, 名称, 规格, 产地, 单位, 数量, 价格, 金额, 批号, 有效期, 货位, 单号, 库存ID, 已结算, 已冲账, 行号 (hidden)
    Consignment, // only lines with a stock row: 日期, 名称, 编号, 规格, 单位, 产地, 数量, 库存, 已结数量, 价格, 金额, 批号,
                 // 有效期, 单号, 库存ID, 已结算, 已冲账, 行号 (hidden)
};

struct Answer {
    DbResult status;
    bool any = false; // at least one line matches
    PickQuery pick;   // every matching line, by document number and line
};

// The open lines of supplier `supplierText` (his id as typed; anything else matches nothing)
// whose goods' short code contains `text` or whose goods id is `text` (all for an empty text).
// 行号 is the line's F_index in its document.
Answer find(const QString &supplierText, const QString &text, Shape shape = Shape::ByAmount,
            const QSqlDatabase &db = QSqlDatabase::database());

// The payable of a picked line: quantity x price less what is written off, negative for a
// purchase return (whose written-off amount is kept positive like its amount). In fen.
qint64 payableFen(double qty, double price, double writtenOff, bool isReturn);

// A settlement line's purchase line: its goods, document number and F_index there.
struct Source {
    QVariant goodsId;
    QString number;
    QVariant index;
};
// In a save's transaction: every source is an open line of supplier `supplierId` with that goods.
DbResult checkSources(const QVariant &supplierId, const QList<Source> &sources,
                      const QSqlDatabase &db = QSqlDatabase::database());

// Is document `number` a purchase return, as its number says.
bool isReturnNumber(const QString &number);

} // namespace OpenLines
