#pragma once

#include "reports/core/retailticket.h"

// A purchase document (proofs, proofm) in the document viewer's shape, and which view a
// document number opens.
namespace PurchaseSheet {

// Whether `proofNo` is a counter ticket: its first two letters, upper-cased, are "LS".
bool isRetailTicket(const QString &proofNo);

// "进货单", "进货退货单", "进货补价单" for numbers starting "JH", "JT", "JB" (any letter case);
// empty for any other.
QString titleFor(const QString &proofNo);

// The document `proofNo` (trimmed): title by its prefix, "编号" before the second pane, which
// holds the supplier's name; 制单 f_operator, 业务 f_staff, 备注 f_checkman, 金额合计
// f_allmoney; lines in F_index order: F_index, F_spid, F_goodsname, f_goodstyle, F_goodsarea,
// F_goodsunit, F_goodsproofno, F_qty, F_taxprice, F_taxmoney, F_kcid, F_enddate, F_wpack and
// the goods' F_DepartMent.
DbResult load(const QString &proofNo, RetailTicket *sheet, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace PurchaseSheet
