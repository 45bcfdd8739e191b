#pragma once

#include "app/core/pickquery.h"
#include <QString>

// What to reorder and what is not selling: the two read-only stock queries.
namespace StockLimits {

enum class Side { Below, Above };

// The goods whose total stock lies below their lower limit (Below) or above their upper limit
// (Above); with `hideZero` the goods whose limit of that side is 0 are left out. A NULL limit
// never matches. Fields: f_spid, f_goodsname, f_goodstyle, f_goodsunit, f_qty, f_lowqty,
// f_highqty, f_buyprice, f_goodsarea.
PickQuery query(Side side, bool hideZero);

} // namespace StockLimits

namespace SlowMovers {

// The last receipt date a row may have to count as slow: `days` days before the server's date
// (yyyy-MM-dd); empty when the server date is no date.
QString cutoffDate(const QString &serverDate, int days);

// Stock rows with stock left that were received on or before `cutoff`, each with the
// acceptance line that created it (none for transfer, split or stocktaking rows). The goods and
// supplier filters are the ids typed; an empty one filters nothing, one that is no whole number
// matches nothing. Fields: f_storeloc, f_spid, f_goodsname, f_goodstyle, f_goodsunit,
// f_goodsarea, f_qty, f_qty_1 (received), xl (gone since), f_price, f_goodsproofno, f_enddate,
// f_jrdate, f_clientname.
PickQuery query(const QString &cutoff, const QString &goodsId, const QString &supplierId);


} // namespace SlowMovers
