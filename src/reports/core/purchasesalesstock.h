#pragma once

#include "app/core/pickquery.h"

#include <QSqlDatabase>
#include <QString>

// Per goods what came in, went back, was sold and was left over a date range, and the
// documents behind one goods' figures. Dates are yyyy-MM-dd texts; every value is bound.
//
// - Purchases and returns: the lines of audited acceptances (kind 1) and purchase returns
//   (kind -1) dated in the range, returns as positive figures; the supplier is the document's.
// - Sales: every ticket line of the tickets dated in the range, returns netting; the supplier is
//   that of the line's stock row.
// - Closing stock on the end date: the present quantity of the goods' stock rows less the effect
//   of every ledger row dated after the end (进货 +, 进退 -, 零售 -, 盘点 + as signed, 主拆零 and
//   主拆 -, 拆零 and 从拆 +; 调拨 0, its rows come in pairs), both by supplier when one is given.
//   Its value is that quantity at the goods' purchase price, to the fen.
namespace PurchaseSalesStock {

// Goods items with any figure not 0, by id: F_spid, F_GoodsName, F_Goodstyle, F_GoodsUnit,
// F_GoodsArea, F_BuyQty, F_BuyMoney, F_BuyBackQty, F_BuyBackMoney, F_lsQty, f_lsmoney, F_EndQty,
// F_EndMoney. Goods or supplier 0: all. `db` tells the engine the statement is written for.
PickQuery WSP_vbkBuylsStore(const QString &start, const QString &end, qint64 goods, qint64 supplier,
                            const QSqlDatabase &db = QSqlDatabase::database());

// The purchase and return lines and the ticket lines of one goods behind its figures, by date
// and number: F_date, f_proofno, F_spid, F_GoodsName, F_Goodstyle, F_GoodsUnit, F_GoodsArea, F_Qty,
// f_price, F_Money, f_ksid, f_operator, f_staff, F_ClientName.
PickQuery WSP_vbkBuylsStorelx(const QString &start, const QString &end, qint64 goods);

} // namespace PurchaseSalesStock
