/*
 * Lists, reads and writes persons of table staff. list builds the staff grid's query text and
 * listed runs it on the store's connection. read, save and remove act on single rows by staff
 * number. A department is chosen by a prefix of the number, and only numbers longer than two
 * characters count as persons.
 */
#include "refdata/core/staffstore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// A LIKE pattern matching texts that begin with `prefix`, whatever characters it holds.
QString startsWithPattern(QString prefix)
{
    // The backslash is escaped first, so the backslashes added for % and _ are not doubled again.
    // For example, "a_1" becomes "a\_1%".
    prefix.replace(u'\\', QStringLiteral("\\\\"));
    prefix.replace(u'%', QStringLiteral("\\%"));
    prefix.replace(u'_', QStringLiteral("\\_"));
    return prefix + u'%';
}

} // namespace

StaffStore::StaffStore(QSqlDatabase db) : mDb(std::move(db))
{
}

PickQuery StaffStore::list(const QString &departmentCode)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT F_staffno, f_staffname, F_Sex, F_AGE, f_telephone, f_address, F_Remark "
                            "FROM staff WHERE length(F_staffno) > 2");
    if (!departmentCode.isEmpty()) {
        // Department "01" gives "01%", which matches "0105"; "01" itself also matches, but the
        // length test above drops it.
        q.text += QStringLiteral(" AND F_staffno LIKE ? ESCAPE '\\'");
        q.values << startsWithPattern(departmentCode);
    }
    q.text += QStringLiteral(" ORDER BY F_staffno");
    return q;
}

QSqlQuery StaffStore::listed(const QString &departmentCode) const
{
    const PickQuery list = StaffStore::list(departmentCode);
    QSqlQuery q(mDb);
    q.prepare(list.text);
    for (const QVariant &v : list.values)
        q.addBindValue(v);
    // A failure is only logged; the caller still gets the query, which is then not active and has
    // no rows.
    if (!q.exec())
        qWarning("staff list: %s", qPrintable(q.lastError().text()));
    return q;
}

bool StaffStore::read(const QString &number, Person *person, DbResult *result) const
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT f_staffname, f_jm, F_Sex, F_AGE, f_telephone, f_EMAIL, f_handtele, f_ywyxe,"
                             " f_address, f_editflag, F_PHOTO FROM staff WHERE F_staffno = ?"));
    q.addBindValue(number);
    *result = q.exec() ? DbResult::success() : DbResult::failure(q.lastError());
    if (!*result)
        return false;
    // As in MemberStore::read, no row returns false with *result still a success.
    if (!q.next())
        return false;
    person->number = number;
    person->name = q.value(0).toString();
    person->shortCode = q.value(1).toString();
    person->sex = q.value(2).toString();
    person->age = q.value(3).toString();
    person->telephone = q.value(4).toString();
    person->email = q.value(5).toString();
    person->mobile = q.value(6).toString();
    person->salesLimit = q.value(7).toString();
    person->address = q.value(8).toString();
    person->editFlag = q.value(9);
    person->photo = q.value(10).toByteArray();
    return true;
}

DbResult StaffStore::save(const Person &p, bool isNew)
{
    QSqlQuery q(mDb);
    // Both statements take their values in the same order, F_staffno last as the new row's key or
    // the WHERE, so one set of binds below serves either. The photo is read but never written
    // here.
    if (isNew)
        q.prepare(QStringLiteral("INSERT INTO staff (f_staffname, f_jm, F_AGE, f_telephone, f_address, f_EMAIL,"
                                 " f_handtele, f_ywyxe, F_Sex, f_editflag, F_staffno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    else
        q.prepare(QStringLiteral("UPDATE staff SET f_staffname = ?, f_jm = ?, F_AGE = ?, f_telephone = ?, f_address = ?,"
                                 " f_EMAIL = ?, f_handtele = ?, f_ywyxe = ?, F_Sex = ?, f_editflag = ? WHERE F_staffno = ?"));
    q.addBindValue(p.name.trimmed());
    q.addBindValue(p.shortCode);
    q.addBindValue(p.age);
    q.addBindValue(p.telephone);
    q.addBindValue(p.address);
    q.addBindValue(p.email);
    q.addBindValue(p.mobile);
    q.addBindValue(p.salesLimit);
    q.addBindValue(p.sex);
    q.addBindValue(p.editFlag);
    q.addBindValue(p.number);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}

DbResult StaffStore::remove(const QString &number)
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("DELETE FROM staff WHERE F_staffno = ?"));
    q.addBindValue(number);
    // Zero rows deleted is not checked, so an unknown number is still a success.
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}
