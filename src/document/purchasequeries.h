#pragma once

#include "app/core/locatednumber.h"
#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

struct DocumentKind;
struct ReportData;

// The stored purchase documents of one kind for a date range, audited or not, with the lines
// of one of them: what the buyer's query windows show. Dates are yyyy-MM-dd text, both ends
// included; every value is bound.
namespace PurchaseQueries {

enum class Kind {
    Plans,        // buyjhsps / buyjhspm
    Acceptances,  // proofs kind 1
    Returns,      // proofs kind -1
    Corrections,  // proofs kind 7
    Settlements,  // payproofs / payproofm
};

// The report key of the kind's print templates.
QString reportKey(Kind kind);

// Heads: F_Date, F_ProofNo, F_Staff, F_Operator, F_ClientName, F_AllMoney, F_Remark, by number;
// settlements have F_Money for F_AllMoney and come by date, then number.
PickQuery heads(Kind kind, const QString &from, const QString &to);

// Lines of one document by F_index: F_index, F_spid, F_GoodsName, F_Goodstyle, F_GoodsUnit,
// F_GoodsArea, F_Qty, F_Taxprice, F_TaxMoney; returns and corrections add F_GoodsProofNo and
// F_EndDate, acceptances also F_Clast and F_Dlast. Settlement lines: F_index, F_spid, the goods
// columns, F_jsQty, F_jsprice, F_ActMoney, F_Money, f_czmoney, F_GoodsProofNo, F_EndDate,
// F_jhdate (the date of the purchase document the line settles), F_Qty, f_price, je (quantity x
// price), F_SalePrice2, lsje (quantity x retail price) and lsce (lsje - je).
PickQuery lines(Kind kind, const QString &number, const QSqlDatabase &db = QSqlDatabase::database());

// Documents of the kind and range whose number contains the trimmed fragment (letter case
// ignored): none, one (its number) or several (count 2).
using Located = LocatedNumber;
Located locate(Kind kind, const QString &fragment, const QString &from, const QString &to,
               const QSqlDatabase &db = QSqlDatabase::database());

// What the print module receives for one document: the head, partner and goods in every
// line's row, lines in order. The head's fields keep their names; a line field named like one
// prints as line_<name> (a settlement's line_F_money beside its paid total F_money); the
// settled document's date is F_jhdate.
DbResult printRows(Kind kind, const QString &number, ReportData *out,
                   const QSqlDatabase &db = QSqlDatabase::database());

} // namespace PurchaseQueries
