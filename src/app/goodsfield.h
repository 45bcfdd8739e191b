#pragma once

#include "app/core/pickquery.h"

#include <functional>

class DataSet;
class GoodsSearch;
class QWidget;

namespace GoodsField {

// Enter in a goods field: no goods for `text` gives "没有符合条件的单据"; exactly one hands
// the pick row (the `columns` of that goods) to `one`; several go into `*pickSql` (ordered by id)
// and the pick list opens in `pickMode` (whose confirmation the window registered).
void search(const GoodsSearch &search, const QString &text, const QString &columns, const QString &pickMode,
            PickQuery *pickSql, QWidget *owner, const std::function<void(const DataSet &row)> &one);

} // namespace GoodsField
