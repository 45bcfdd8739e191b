#pragma once

#include "app/core/pickquery.h"
#include "refdata/core/partners.h"

#include <functional>

class QLineEdit;
class QWidget;

namespace PartnerField {

// Enter in a partner id field: a failed read says "查询客商失败" (the reason to the log), never
// that nothing matched; no partner for the text gives "没有符合条件的单据"; exactly one
// writes its id into `id` and its name through `setName`; several go into `*pickSql` and the
// pick list opens in `pickMode` (whose confirmation the window registered). Returns true when
// the field was filled or the pick list was shown.
bool search(QLineEdit *id, const std::function<void(const QString &)> &setName, Partners::Filter filter,
            Partners::Columns columns, const QString &pickMode, PickQuery *pickSql, QWidget *owner);

} // namespace PartnerField
