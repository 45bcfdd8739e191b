#include "platform/dbfailure.h"

#include "platform/prompt.h"
#include "platform/core/diskfailure.h"
#include "platform/core/usercancel.h"

bool reportIfFailed(const DbResult &r, const QString &what, QWidget *parent)
{
    if (r.ok)
        return true;
    if (UserCancel::take())
        return false;
    qWarning("%s: %s", qPrintable(what), qPrintable(r.reason));
    // A step the disk refused says why: the user can do something about it.
    const QString disk = DiskFailure::databaseReason(r.reason);
    Prompt::error(disk.isEmpty() ? what : what + u'\n' + disk, QStringLiteral("错误"), parent);
    return false;
}
