#pragma once

#include "document/documentkind.h"

// The stocktaking sheet ("盘点单"): the counted quantity of stock rows of one location. Its save
// sets every counted stock row to the count; there is no audit and a sheet is never changed.
namespace Stocktaking {

// Grid columns.
enum Column { Index, GoodsId, Name, Spec, Origin, Unit, StockId, Batch, Expiry, Book, Price, Amount, Counted, Supplier };

const DocumentKind &kind();

} // namespace Stocktaking
