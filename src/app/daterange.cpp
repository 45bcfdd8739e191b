/*
 * Reads two date pickers as a query range. The last range it accepted is kept as two properties on
 * the first picker, so that a refused range can put both pickers back to it.
 */
#include "app/daterange.h"

#include "platform/prompt.h"

#include <QDateEdit>

namespace {

// The range the pickers last gave, kept on the first picker: the window's rows are of it.
constexpr char kShownFrom[] = "shownRangeFrom";
constexpr char kShownTo[] = "shownRangeTo";

} // namespace

bool readDateRange(QDateEdit *from, QDateEdit *to, QWidget *parent, QString *fromText, QString *toText)
{
    // Equal dates pass. Only an end strictly before the start is refused.
    if (to->date() < from->date()) {
        const QDate shownFrom = from->property(kShownFrom).toDate();
        const QDate shownTo = from->property(kShownTo).toDate();
        // Before any range has been accepted, both properties are invalid, so the pickers keep
        // what was typed.
        if (shownFrom.isValid() && shownTo.isValid()) {
            from->setDate(shownFrom);
            to->setDate(shownTo);
        }
        Prompt::info(QStringLiteral("查询起始日期错误，请重新输入 "), QStringLiteral("提示"), parent);
        from->setFocus();
        return false;
    }
    // The range is remembered only after the check passes.
    from->setProperty(kShownFrom, from->date());
    from->setProperty(kShownTo, to->date());
    *fromText = from->date().toString(QStringLiteral("yyyy-MM-dd"));
    *toText = to->date().toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}
