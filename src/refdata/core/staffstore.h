#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Persons of the staff table (numbers longer than 2 characters: the department's number and
// the person's own) as the staff windows list and edit them. Departments: CategoryStore.
class StaffStore
{
public:
    struct Person {
        QString number;
        QString name;
        QString shortCode;   // f_jm
        QString sex;
        QString age;
        QString telephone;
        QString email;
        QString mobile;      // f_handtele
        QString salesLimit;  // f_ywyxe
        QString address;
        QVariant editFlag;   // f_editflag: 0 may edit prices, 1 may not, null never set
        QByteArray photo;
    };

    explicit StaffStore(QSqlDatabase db = QSqlDatabase::database());

    // The staff grid's rows (number, name, sex, age, telephone, address, remark) of every person,
    // or of one department, by number.
    static PickQuery list(const QString &departmentCode);
    // The same rows, run, for a query model to show.
    QSqlQuery listed(const QString &departmentCode) const;

    // The person with this number; false when there is none or the read failed (then `result`
    // says why).
    bool read(const QString &number, Person *person, DbResult *result) const;
    // Adds (isNew) or updates the person by number; the name is stored trimmed, because
    // documents compare staff names trimmed.
    DbResult save(const Person &person, bool isNew);
    DbResult remove(const QString &number);

private:
    QSqlDatabase mDb;
};
