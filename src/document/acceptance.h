#pragma once

#include "document/documentkind.h"

#include <QDate>
#include <QList>

// The goods acceptance ("验收单"): goods received from a supplier with batch, expiry and the
// quality found. Its audit books the supplier's debt, marks an imported plan used and, when
// the stock-in audit is switched off, posts the goods into stock.
namespace Acceptance {

// Grid columns.
enum Column { Index, GoodsId, Name, Spec, Origin, Unit, Location, Batch, Expiry, Qty, Price, Amount, Quality,
              Conclusion, Remark };

const DocumentKind &kind();

// What the save's line checks found in one row: a refusal stops the save, a question asks
// first. The caret goes to `col` of `row`.
struct Finding {
    enum Type { Refuse, Ask } type = Refuse;
    int row = 0;
    int col = 0;
    QString text;
};

// Head: buyer and a looked-up supplier; empty when fine.
QString headProblem(const DocumentHead &head);

// The line checks in row order, for every row with a goods name: the expiry must be a date,
// an expiry fewer than `nearExpiryDays` days after `today` (or already past) asks, and the
// storage area must be filled. The list ends at the first refusal.
QList<Finding> lineFindings(const DocumentLines &lines, const QDate &today, int nearExpiryDays);

// The head column holding the imported plan's number.
inline const QString PlanColumn = QStringLiteral("F_ownerno");

} // namespace Acceptance
