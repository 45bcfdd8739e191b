/*
 * Reads and writes table client for the partner editor and builds the partner window's list
 * queries. The edited columns are named once in kEditedColumns. editedValues and load's fields
 * array follow that order field for field, and update spells the same order out in its SET list.
 * load, insert and update stay in step only while all of these keep one order. run prepares, binds
 * in order and executes, failing on any step, so each caller reports q.lastError().
 */
#include "refdata/core/partnerstore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <iterator>
#include <limits>

namespace {

// A typed id: a whole number an id column can hold, else 0 (matches nothing, never errors).
qint64 idOfText(const QString &text)
{
    bool whole = false;
    const qlonglong id = text.trimmed().toLongLong(&whole);
    // Examples: "  17 " gives 17; "abc", "0", "-3" and "2147483648" give 0, which load treats as
    // "no partner" without querying.
    return whole && id > 0 && id <= std::numeric_limits<qint32>::max() ? id : 0;
}

QString text(const QSqlQuery &q, int column)
{
    return q.value(column).toString();
}

// The editor's columns in the order the statements below name them.
QVariantList editedValues(const Partner &p)
{
    // The bool goes in as 1 or 0 because f_flag is compared with 1 on the way back and in
    // listQuery.
    return {p.name,      p.shortCode, p.address, p.telephone, p.linkman,  p.remark,   p.licenceNo,
            p.gspNo,     p.permitNo,  p.gmpNo,   p.kindText,  p.postcode, p.nonDrug ? 1 : 0};
}

const QString kEditedColumns = QStringLiteral(
    "F_clientname, F_simplename, f_address, F_telephone, f_linkman, f_remark, f_mlno, f_gspno, f_plno, f_gmpno,"
    " f_clientstyle, f_postcode, f_flag");

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

DbResult PartnerStore::types(QList<PartnerType> *out) const
{
    out->clear();
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT F_ClientNo, F_clientname FROM clientstyle")))
        return DbResult::failure(q.lastError());
    while (q.next()) {
        const QString code = text(q, 0);
        // The length is checked before trimming, so a padded code such as "01 " is dropped; only
        // codes exactly two characters long are kept, then trimmed.
        if (code.size() == 2)
            out->append({code.trimmed(), text(q, 1).trimmed()});
    }
    return DbResult::success();
}

PickQuery PartnerStore::listQuery(const Condition &condition)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT F_ksid, F_clientno, f_clientname, f_address, F_telephone, F_linkman, f_simplename,"
                            " f_clientstyle, F_postcode FROM client WHERE 1=1");
    if (!condition.allTypes) {
        // The prefix test uses substr with the code's own length: code "01" (length 2) lists types
        // "01", "0103" and so on, with no LIKE escaping needed.
        q.text += QStringLiteral(" AND substr(F_clientno, 1, ?) = ?");
        q.values << int(condition.typeCode.size()) << condition.typeCode;
    }
    if (!condition.withNonDrug)
        q.text += QStringLiteral(" AND f_flag <> 1");
    q.text += QStringLiteral(" ORDER BY F_ksid");
    return q;
}

PickQuery PartnerStore::supplierListQuery()
{
    return {QStringLiteral("SELECT F_ksid, F_ClientName, F_Address, F_Telephone, F_LinkMan, F_MLNO, F_PLNO"
                           " FROM client ORDER BY F_ksid"),
            {}};
}

DbResult PartnerStore::load(const QString &idText, Partner *out, bool *found) const
{
    *out = Partner();
    *found = false;
    const qint64 id = idOfText(idText);
    if (id == 0)
        return DbResult::success();
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT F_clientno, ") + kEditedColumns + QStringLiteral(" FROM client WHERE F_ksid = ?"),
             {id}))
        return DbResult::failure(q.lastError());
    if (!q.next())
        return DbResult::success();
    *found = true;
    out->id = id;
    // The array follows the SELECT: F_clientno, then the edited columns except f_flag. That leaves
    // f_flag at index 13, the array's size, read as a number below.
    QString *fields[] = {&out->typeCode, &out->name,     &out->shortCode, &out->address, &out->telephone,
                         &out->linkman,  &out->remark,   &out->licenceNo, &out->gspNo,   &out->permitNo,
                         &out->gmpNo,    &out->kindText, &out->postcode};
    for (int i = 0; i < int(std::size(fields)); ++i)
        *fields[i] = text(q, i);
    // Any f_flag other than 1, NULL included, reads as a drug supplier.
    out->nonDrug = q.value(int(std::size(fields))).toInt() == 1;
    return DbResult::success();
}

DbResult PartnerStore::insert(const Partner &p, qint64 *newId) const
{
    QSqlQuery q(mDb);
    // Filed under no type (the root was selected): an empty code, not NULL.
    QVariantList values{p.typeCode.isNull() ? QStringLiteral("") : p.typeCode};
    values += editedValues(p);
    if (!run(q,
             QStringLiteral("INSERT INTO client (F_clientno, ") + kEditedColumns
                 + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING F_ksid"),
             values)
        || !q.next())
        return DbResult::failure(q.lastError());
    // newId may be null when the caller does not want the new id.
    if (newId)
        *newId = q.value(0).toLongLong();
    return DbResult::success();
}

DbResult PartnerStore::update(const Partner &p) const
{
    QSqlQuery q(mDb);
    QVariantList values = editedValues(p);
    // The id goes last for the WHERE; the type code is not in the SET list, so a partner keeps its
    // type.
    values << p.id;
    if (!run(q,
             QStringLiteral("UPDATE client SET F_clientname = ?, F_simplename = ?, f_address = ?, F_telephone = ?,"
                            " f_linkman = ?, f_remark = ?, f_mlno = ?, f_gspno = ?, f_plno = ?, f_gmpno = ?,"
                            " f_clientstyle = ?, f_postcode = ?, f_flag = ? WHERE F_ksid = ?"),
             values))
        return DbResult::failure(q.lastError());
    if (q.numRowsAffected() != 1)
        return DbResult::failure(QStringLiteral("partner %1 no longer exists").arg(p.id));
    return DbResult::success();
}

DbResult PartnerStore::remove(qint64 id) const
{
    QSqlQuery q(mDb);
    if (!run(q, QStringLiteral("DELETE FROM client WHERE F_ksid = ?"), {id}))
        return DbResult::failure(q.lastError());
    return DbResult::success();
}
