/*
 * Looks the trimmed field text up in Partners with the caller's filter and columns, and acts on
 * the number of matches.
 */
#include "app/partnerfield.h"

#include "app/xd.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QLineEdit>

namespace PartnerField {

bool search(QLineEdit *id, const std::function<void(const QString &)> &setName, Partners::Filter filter,
            Partners::Columns columns, const QString &pickMode, PickQuery *pickSql, QWidget *owner)
{
    const Partners::Lookup found = Partners::lookup(id->text().trimmed(), filter, columns);
    if (!reportIfFailed(found.status, QStringLiteral("查询客商失败"), owner))
        return false;
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), owner);
        return false;
    }
    if (found.count == 1) {
        id->setText(QString::number(found.id));
        setName(found.name);
        return true;
    }
    *pickSql = found.pick;
    Tfxd xd(owner);
    xd.PickMode = pickMode;
    xd.showModal();
    return true;
}

} // namespace PartnerField
