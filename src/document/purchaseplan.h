#pragma once

#include "document/documentkind.h"

// The purchase plan ("采购计划"): the goods a buyer means to order, with quantity, expected
// price and the supplier each goods last came from. Its audit is the approval.
namespace PurchasePlan {

// Grid columns.
enum Column { Index, GoodsId, Name, Spec, Origin, Unit, Qty, Price, Amount, Remark, LastSupplier };

const DocumentKind &kind();

} // namespace PurchasePlan
