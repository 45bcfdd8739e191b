#pragma once

#include "document/documentkind.h"

// Supplier settlements (payproofs/payproofm): the settlement by amount ("进货结算单") and the
// consignment settlement by quantity share the tables, the number key "BuyPay" and one browse
// list; payproofs.f_jsfs tells which window's rules a stored settlement follows.
namespace SettlementByAmount {

enum Column { Index, GoodsId, Name, Spec, Origin, Unit, StoreLoc, Batch, Expiry, Qty, Price, Payable, Settled,
              WrittenOff, Source, StockId, SourceIndex };

const DocumentKind &kind();

// The settlement's kind as stored in f_jsfs (1 by amount, 2 consignment); 0 when unknown.
int wayOf(const DocumentHead &head);

} // namespace SettlementByAmount

namespace ConsignmentSettlement {

// Column 0 shows the purchase date of a picked line (the line number once stored).
enum Column { Date, GoodsId, Name, Spec, Origin, Unit, Stock, Batch, Expiry, PayableQty, Price, Qty, SettlePrice,
              Settled, WrittenOff, Source, StockId, SourceIndex, ActMoney };

const DocumentKind &kind();

} // namespace ConsignmentSettlement
