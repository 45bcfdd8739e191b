#include "platform/dbfailure.h"

#include "platform/prompt.h"
#include "platform/core/usercancel.h"

bool reportIfFailed(const DbResult &r, const QString &what, QWidget *parent)
{
    if (r.ok)
        return true;
    if (UserCancel::take())
        return false;
    qWarning("%s: %s", qPrintable(what), qPrintable(r.reason));
    Prompt::error(what, QStringLiteral("错误"), parent);
    return false;
}
