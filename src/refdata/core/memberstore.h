#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// Members (table hyzl) and their tickets as the member windows list and change them.
class MemberStore
{
public:
    explicit MemberStore(QSqlDatabase db = QSqlDatabase::database());

    // The member grid's rows: every member, or those of one category, by card number.
    static PickQuery list(const QString &categoryCode);
    // A member's tickets by date and number.
    static PickQuery tickets(const QString &cardNo);

    // Deletes the member; tickets and points history keep the card number.
    DbResult remove(const QString &cardNo);

private:
    QSqlDatabase mDb;
};
