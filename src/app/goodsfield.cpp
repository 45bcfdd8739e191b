/*
 * Looks up goods matching the typed text and reports a failed lookup or an empty result. With
 * exactly one match, it reads that match's row through the pick statement and passes the row to
 * the callback. With several matches, it leaves the statement in `*pickSql` and opens a modal
 * window in the given pick mode.
 */
#include "app/goodsfield.h"

#include "app/dataset.h"
#include "app/xd.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "refdata/core/goodssearch.h"

namespace GoodsField {

void search(const GoodsSearch &search, const QString &text, const QString &columns, const QString &pickMode,
            PickQuery *pickSql, QWidget *owner, const std::function<void(const DataSet &row)> &one)
{
    const GoodsSearch::Answer found = search.find(text);
    if (!reportIfFailed(found.status, QStringLiteral("查询商品失败"), owner))
        return;
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), owner);
        return;
    }
    *pickSql = search.pick(text, columns, QStringLiteral("F_spid"));
    // The statement is built before the count is tested, so `*pickSql` is overwritten whenever at
    // least one goods item matched.
    if (found.count == 1) {
        DataSet row;
        // If the count said one but the statement returns no rows, that is reported as a failure
        // with the data set's last error.
        if (!row.open(pickSql->text, pickSql->values) || row.rowCount() == 0) {
            reportIfFailed(DbResult::failure(row.lastError()), QStringLiteral("查询商品失败"), owner);
            return;
        }
        one(row);
        return;
    }
    Tfxd xd(owner);
    xd.PickMode = pickMode;
    xd.showModal();
}

} // namespace GoodsField
