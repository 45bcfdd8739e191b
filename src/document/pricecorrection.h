#pragma once

#include "document/documentkind.h"

// The purchase price correction ("进货订价估正"): part of an accepted quantity charged at a
// different price. Its audit books the difference as owed to the supplier; stock is untouched.
namespace PriceCorrection {

enum Column { Index, GoodsId, Name, Spec, Origin, Unit, StockId, Batch, Expiry, AcceptedQty, AcceptedPrice, Qty,
              Difference, Amount, Source };

const DocumentKind &kind();

} // namespace PriceCorrection
