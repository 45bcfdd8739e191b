#include "app/daterange.h"

#include "platform/prompt.h"

#include <QDateEdit>

bool readDateRange(QDateEdit *from, QDateEdit *to, QWidget *parent, QString *fromText, QString *toText)
{
    if (to->date() < from->date()) {
        Prompt::info(QStringLiteral("查询起始日期错误，请重新输入 "), QStringLiteral("提示"), parent);
        from->setFocus();
        return false;
    }
    *fromText = from->date().toString(QStringLiteral("yyyy-MM-dd"));
    *toText = to->date().toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}
