#pragma once

#include "document/documentkind.h"

// The purchase return ("进货退货"): goods sent back to their supplier, each line out of one of
// his batches. Its audit books the return and, unless the stock-in audit is on, takes the
// goods out of stock.
namespace PurchaseReturn {

enum Column { Index, GoodsId, Name, Spec, Origin, Unit, Location, Batch, Expiry, Qty, Price, Amount, EntryDate,
              StockId, Remark, StockRow };

const DocumentKind &kind();

} // namespace PurchaseReturn
