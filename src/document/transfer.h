#pragma once

#include "document/documentkind.h"

// The transfer sheet ("货位调拨"): stock rows of one storage location and the quantities to
// move to another. Its audit moves the stock.
namespace Transfer {

// Grid columns.
enum Column { Index, GoodsId, Name, Spec, Origin, Unit, StockId, BatchNo, Expiry, Qty, Price, Amount, Shelf, SupplierId };

// Head columns beside the shared ones.
inline const QString OutColumn = QStringLiteral("F_outstoreloc");
inline const QString InColumn = QStringLiteral("F_instoreloc");

const DocumentKind &kind();

} // namespace Transfer
