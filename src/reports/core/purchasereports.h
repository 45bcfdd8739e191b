#pragma once

#include "app/core/pickquery.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The statements behind the purchase reports: totals per supplier and per goods over the
// purchase documents of a date range, the documents and lines behind a total, and one
// supplier's audited lines with their retail value. Dates are yyyy-MM-dd texts; every value
// is bound. Amounts are summed in whole fen and come back in yuan.
//
// The two summaries count audited documents (f_checkflag 1) only; the document and line lists
// behind them show every kind and audit state, so a buyer sees what is still open.
namespace PurchaseReports {

// Per supplier, by id: f_ksid, f_clientname, F_jhje (line amounts of acceptances, kind 1),
// F_jtje (of purchase returns, kind -1, positive), F_jbje (of price corrections, kind 7) and
// f_hj = F_jhje - F_jtje + F_jbje. `supplier` 0: every supplier. `flag` 0 leaves out the
// documents of suppliers flagged 1 (client.f_flag); 1 takes them in.
PickQuery WSP_vbkbuyjh(const QString &start, const QString &end, qint64 supplier, int flag);

// Per goods, by id: F_spid, F_GoodsName, f_Goodstyle, F_GoodsUnit, F_BuyQty and F_BuyMoney
// (acceptances), F_BuyBackQty and F_BuyBackMoney (returns, positive), F_GoodsArea. `goods` 0:
// every goods; `flag` as above.
PickQuery WSP_QueryBuyGoods(const QString &start, const QString &end, qint64 goods, int flag);

// A supplier's documents of the range by date: F_Date, F_proofNo, F_AllMoney, F_Remark, F_Staff.
PickQuery supplierDocuments(const QString &start, const QString &end, qint64 supplier);

// A document's lines in their order: F_GoodsName, F_Goodstyle, F_GoodsUnit, F_Qty, F_TaxPrice,
// F_TaxMoney, F_GoodsProofNo, F_StoreLoc, F_GoodsArea.
PickQuery documentLines(const QString &proofNo);

// A goods' document lines of the range by date: F_Date, F_proofNo, F_Staff, F_ClientName,
// F_Qty, F_TaxPrice, F_TaxMoney, F_GoodsProofNo, F_EndDate.
PickQuery goodsLines(const QString &start, const QString &end, qint64 goods);

// The audited acceptance, return and price-correction lines of one supplier, by date, number
// and line: F_Date, f_proofno, F_spid, F_goodsname, f_goodstyle, F_goodsunit, F_goodsarea,
// F_qty and f_taxmoney (negative for returns), F_taxprice, F_saleprice2, f_lsmoney (quantity ×
// the goods' retail price, signed by the kind, 0 for price corrections), lsce (f_lsmoney less
// the amount), f_goodsproofno, f_enddate. No supplier: no rows.
PickQuery supplierReport(const QString &start, const QString &end, std::optional<qint64> supplier,
                         const QSqlDatabase &db = QSqlDatabase::database());

// A whole number typed into an id field; nothing for any other text.
std::optional<qint64> wholeNumber(const QString &text);

} // namespace PurchaseReports
