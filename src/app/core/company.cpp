/*
 * Reads and writes the company's record in table Organize. loadOrCreate takes the row with the
 * lowest F_id, and when the table is empty it first inserts one holding only a name. save updates
 * all eight columns of that row by its id. Both build their column lists from one array, so the
 * index of each entry in Info::values matches its column in either statement.
 */
#include "app/core/company.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// This order fixes each field's index in Info::values and the order of the placeholders in save.
const char *const kColumns[Company::FieldCount] = {"F_Name",     "F_Manager", "F_Address", "F_PostCode",
                                                   "F_AddrTele", "F_FaxNo",   "F_BankNo",  "F_TaxNo"};

// With separator ", " and suffix " = ?" this gives "F_Name = ?, F_Manager = ?, …, F_TaxNo = ?".
QString columnList(const QString &separator, const QString &suffix = QString())
{
    QStringList parts;
    for (const char *c : kColumns)
        parts << QLatin1String(c) + suffix;
    return parts.join(separator);
}

} // namespace

namespace Company {

QString defaultName()
{
    return QStringLiteral("本公司");
}

DbResult loadOrCreate(const QString &defaultName, Info *out)
{
    *out = Info();
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT F_id, ") + columnList(QStringLiteral(", ")) + QStringLiteral(" FROM Organize ORDER BY F_id")))
        return DbResult::failure(q.lastError());
    if (q.next()) {
        out->id = q.value(0).toInt();
        for (int c = 0; c < FieldCount; ++c)
            out->values << q.value(c + 1).toString();
        return DbResult::success();
    }
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO Organize (F_Name) VALUES (?) RETURNING F_id"));
    insert.addBindValue(defaultName);
    // The new id comes back as a result row, so a missing row counts as a failure just as a failed
    // statement does.
    if (!insert.exec() || !insert.next())
        return DbResult::failure(insert.lastError());
    out->id = insert.value(0).toInt();
    out->values << defaultName;
    // The seven other fields start empty, so values holds FieldCount texts in this case too.
    while (out->values.size() < FieldCount)
        out->values << QString();
    return DbResult::success();
}

DbResult save(const Info &info)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE Organize SET ") + columnList(QStringLiteral(", "), QStringLiteral(" = ?"))
              + QStringLiteral(" WHERE F_id = ?"));
    for (int c = 0; c < FieldCount; ++c)
        q.addBindValue(info.values.value(c));
    q.addBindValue(info.id);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    // The row deleted meanwhile: nothing was saved.
    if (q.numRowsAffected() != 1)
        return DbResult::failure(QStringLiteral("company row %1 not found").arg(info.id));
    return DbResult::success();
}

} // namespace Company
