#pragma once

#include "document/documentkind.h"

// The price adjustment sheet "商品调价": goods with their old and new retail and member prices.
// Its save sets the goods' prices; the sheet records the prices they replaced.
namespace PriceAdjustmentSheet {

enum Column { GoodsId = 1, Name, Spec, Origin, Unit, Stock, OldRetail, OldMember, Retail, Member };

const DocumentKind &kind();

} // namespace PriceAdjustmentSheet
