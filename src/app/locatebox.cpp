/*
 * Looks a typed document number up through the caller's find function and answers each outcome
 * with an info prompt or a grid selection.
 */
#include "app/locatebox.h"

#include "app/dataset.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QLineEdit>
#include <QTableView>

void locateNumber(QLineEdit *box, DataSet *heads, QTableView *grid, const QString &numberField,
                  const std::function<LocatedNumber(const QString &fragment)> &find, const QString &failureText)
{
    const QString caption = QStringLiteral("提示");
    QWidget *parent = box->window();
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        Prompt::info(QStringLiteral("请输入查询单据编号"), caption, parent);
        box->setFocus();
        return;
    }
    const LocatedNumber found = find(text);
    if (!reportIfFailed(found.status, failureText, parent))
        return;
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), caption, parent);
    } else if (found.count == 1) {
        // Only the rows already in heads are scanned; when the single match is not among them,
        // nothing is selected and no prompt appears.
        for (int r = 0; r < heads->rowCount(); ++r) {
            if (heads->value(r, numberField).toString().trimmed().compare(found.number.trimmed(), Qt::CaseInsensitive)
                == 0) {
                grid->selectRow(r);
                break;
            }
        }
    } else {
        Prompt::info(QStringLiteral("请输入精确单据编号"), caption, parent);
        // The box is emptied so the exact number is typed afresh.
        box->clear();
        box->setFocus();
    }
}
