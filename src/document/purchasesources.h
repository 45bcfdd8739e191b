#pragma once

#include "document/documentkind.h"

// Where the lines of a purchase return and of a price correction come from, for the head's
// supplier: the batches he delivered that still hold stock, and the lines of his audited,
// posted acceptances. Typed text is bound; no supplier finds nothing.
namespace PurchaseSources {

// The supplier's stock rows holding stock whose goods' short code contains the text or whose
// goods id is the text (all of them for an empty text). Rows: 编号, 名称, 规格, 产地, 单位,
// 数量, 进价, 批号, 有效期, 库存id, 入库日期, 货位. Any match goes to the pick list (count 2).
LineLookup stockRows(const DocumentHead &head, const QString &text, const QSqlDatabase &db);

// The lines of the supplier's audited, posted acceptances, matched the same way. Rows: 日期,
// 供应商id, 编号, 名称, 规格, 产地, 单位, 数量, 进价, 批号, 有效期, 货位, 单号, 库存id.
LineLookup acceptanceLines(const DocumentHead &head, const QString &text, const QSqlDatabase &db);

// The quantity stock row `stockIdText` holds; empty when there is no such row.
QString stockRowQty(const QString &stockIdText, const QSqlDatabase &db = QSqlDatabase::database());

// In the save's transaction: every line's stock row is the head supplier's and the line's goods'.
DbResult checkReturnSources(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines,
                            int goodsCol, int stockCol);
// Every line names a posted acceptance line of the head supplier, of the line's goods, by its
// acceptance number and stock id.
DbResult checkCorrectionSources(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines,
                                int goodsCol, int stockCol, int numberCol);

} // namespace PurchaseSources
