/*
 * Warns the user before a save under a blank document number, and blanks every existing cell of a
 * document-line grid.
 */
#include "app/uiservices.h"

#include "platform/prompt.h"

#include <QTableWidget>

bool CheckDocumentNumber(const QString &number, QWidget *parent)
{
    // A number made only of blanks counts as empty too.
    if (!number.trimmed().isEmpty())
        return true;
    Prompt::warning(QStringLiteral("没有取得单据号（单据编号已用完或没有设置），不能保存。"),
                    QStringLiteral("提示"), parent);
    return false;
}

void ClearGridRows(QTableWidget *grid)
{
    if (!grid)
        return;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem *item = grid->item(r, c))
                item->setText(QString());
}
