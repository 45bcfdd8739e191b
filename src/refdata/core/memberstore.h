#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Members (table hyzl) and their tickets as the member windows list and change them.
class MemberStore
{
public:
    struct Member {
        QString cardNo;
        QString name;
        QString phone;
        QString address;
        QString flag;     // userflag: "0" card in use, "1" stopped
        QString remark;   // bz
        QString category; // cardpno
        QString label;    // bh
        QString mobile;   // sj
        QString birthDate; // health, yyyy-MM-dd or empty
        QString disease;  // medrequ
    };

    explicit MemberStore(QSqlDatabase db = QSqlDatabase::database());

    // The member with this card number, texts trimmed; false when there is none or the read
    // failed (then `result` says why).
    bool read(const QString &cardNo, Member *member, DbResult *result) const;
    // A new member (no points yet); the card number and name are stored trimmed.
    DbResult add(const Member &member);
    // Everything but the card number and category; fails when the member is gone.
    DbResult update(const Member &member);

    // The disease types members and goods are filed under, in the order they were added.
    QStringList diseases() const;
    // Adds a disease type unless one of that (trimmed) name exists; true when it was added.
    bool addDisease(const QString &name);

    // The member grid's rows: every member, or those of one category, by card number.
    static PickQuery list(const QString &categoryCode);
    // A member's tickets by date and number.
    static PickQuery tickets(const QString &cardNo);
    // A member's ticket lines with their tickets, each line with its own amount.
    static PickQuery ticketLines(const QString &cardNo);

    enum class Filter {
        Birthday, // the birth date ends with the text: "05-12" finds every 12 May
        Disease,  // the disease contains the text, letter case ignored
    };
    // The members' filter window: members matching a trimmed, non-empty text, by card number.
    static PickQuery filtered(Filter filter, const QString &text, const QSqlDatabase &db = QSqlDatabase::database());

    // Deletes the member; tickets and points history keep the card number.
    DbResult remove(const QString &cardNo);

private:
    QSqlDatabase mDb;
};
