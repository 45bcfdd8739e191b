#pragma once

#include "app/core/pickquery.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The statements of the stock balance and goods-flow browsers: goods in stock, the stock
// rows of a goods, the ledger of a stock row, and the goods a typed locate text stands for.
namespace StockBrowser {

// Goods whose total is above 0, by id: f_spid, F_GoodsName, F_Goodstyle, F_GoodsUnit,
// F_SimpleName, F_GoodsArea, F_Qty, F_FileNo, F_SalePrice2, f_hyj.
PickQuery goodsInStock();
// The goods' stock rows with a quantity other than 0 (negative ones too).
PickQuery stockRows(qint64 goodsId);
// Every stock row of the goods, empty ones included, the largest quantity first.
PickQuery allStockRows(qint64 goodsId);
// The ledger rows of a stock row with the unit price sl (amount ÷ quantity, 0 for quantity 0)
// and the partner's name.
PickQuery ledger(qint64 stockRowId);

} // namespace StockBrowser
