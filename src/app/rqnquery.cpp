/*
 * Copies the owner's public settings into the dialog's Settings and runs the dialog modally. It
 * then copies the dialog's three results back whether or not the user confirmed, and they are
 * empty after Close.
 */
#include "app/rqnquery.h"

#include "app/rqnqdlg.h"
#include "app/windows.h"
#include "platform/modal.h"
#include "platform/prompt.h"

#include <QWidget>

TRQNQuery::TRQNQuery(QObject *owner)
    : QObject(owner), QryFormFont(QStringLiteral("WenQuanYi Zen Hei"), 11),
      DateStart(QDate::currentDate().startOfDay()), DateEnd(QDate::currentDate().startOfDay())
{
}

bool TRQNQuery::Execute()
{
    TRQNQDlgFrm::Settings s;
    // The entries are trimmed in place, so the owner's list changes too.
    for (QString &line : Field) {
        line = line.trimmed();
        s.fields << QueryField::parse(line);
    }
    if (DateBetween && DateFieldValue.trimmed().isEmpty()) {
        auto *w = qobject_cast<QWidget *>(parent());
        Prompt::info(QStringLiteral("没有设定日期字段的值!"), QStringLiteral("查询提示"), w);
        return false;
    }
    s.dateSeparator = DateSeperate;
    s.whereWord = QryWhere;
    s.dateBetween = DateBetween;
    s.dateFieldValue = DateFieldValue;
    s.dateStart = DateStart;
    s.dateEnd = DateEnd;
    auto *owner = qobject_cast<QWidget *>(parent());
    // When the owner is not a widget, the dialog opens over the main window.
    TRQNQDlgFrm dialog(s, owner ? owner->window() : Windows::mainWindow());
    dialog.setFont(QryFormFont);
    dialog.setWindowTitle(QryFormCaption);
    Modal::exec(&dialog);
    WhereText = dialog.result().whereText;
    SqlWhere = dialog.result().sqlWhere;
    SqlValues = dialog.result().values;
    return dialog.confirmed();
}
