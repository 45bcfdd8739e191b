/*
 * Reads and writes rows of table hyzl on the store's own connection, and builds the member
 * window's query texts (list, tickets, ticket lines, filter) as PickQuery values that a caller
 * runs elsewhere. read, add, update, remove and the disease calls act at once on mDb. The static
 * builders touch no connection, except filtered, which asks the given db's dialect for its
 * case-blind LIKE. Every typed value is bound as a parameter; only fixed column and table texts
 * are joined into the SQL.
 */
#include "refdata/core/memberstore.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

MemberStore::MemberStore(QSqlDatabase db) : mDb(std::move(db))
{
}

bool MemberStore::read(const QString &cardNo, Member *m, DbResult *result) const
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT name, phone, address, bz, bh, sj, userflag, medrequ, health, cardpno FROM hyzl "
                             "WHERE cardno = ?"));
    q.addBindValue(cardNo);
    *result = q.exec() ? DbResult::success() : DbResult::failure(q.lastError());
    if (!*result)
        return false;
    // No row leaves *result a success, so a caller tells "no such member" from a failed read by
    // result, not by the false return.
    if (!q.next())
        return false;
    const auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
    *m = {cardNo, text(0), text(1), text(2), text(6), text(3), text(9), text(4), text(5), text(8), text(7)};
    return true;
}

DbResult MemberStore::add(const Member &m)
{
    // xfje is left to its default: a new member starts with no points.
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("INSERT INTO hyzl (cardno, name, phone, address, userflag, bz, cardpno, bh, sj, health,"
                             " medrequ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Values follow the column list one for one. Only the card number and name are trimmed on the
    // way in; read trims every text on the way back.
    for (const QVariant &v : QVariantList{m.cardNo.trimmed(), m.name.trimmed(), m.phone, m.address, m.flag, m.remark,
                                          m.category, m.label, m.mobile, m.birthDate, m.disease})
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}

DbResult MemberStore::update(const Member &m)
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("UPDATE hyzl SET name = ?, phone = ?, address = ?, userflag = ?, bz = ?, bh = ?, sj = ?,"
                             " health = ?, medrequ = ? WHERE cardno = ?"));
    // Values in SET order with the card number last for the WHERE. The card number and category
    // are never rewritten, and the name is bound as given, untrimmed.
    for (const QVariant &v : QVariantList{m.name, m.phone, m.address, m.flag, m.remark, m.label, m.mobile, m.birthDate,
                                          m.disease, m.cardNo})
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    // A member another workstation deleted meanwhile is not silently "saved".
    if (q.numRowsAffected() != 1)
        return DbResult::failure(QStringLiteral("member %1 is gone").arg(m.cardNo));
    return DbResult::success();
}

QStringList MemberStore::diseases() const
{
    QStringList names;
    QSqlQuery q(mDb);
    // The list appears with the first login; before that there is none.
    if (q.exec(QStringLiteral("SELECT name FROM bl ORDER BY id")))
        while (q.next())
            names << q.value(0).toString().trimmed();
    // A failed query gives an empty list, the same as a table with no rows.
    return names;
}

bool MemberStore::addDisease(const QString &name)
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM bl WHERE trim(name) = ?"));
    q.addBindValue(name.trimmed());
    // Both sides are trimmed, so " flu" typed and "flu " stored count as one name. A failed count
    // also returns false, as if the name existed.
    if (!q.exec() || !q.next() || q.value(0).toInt() > 0)
        return false;
    // The same query object is reused for the insert; prepare replaces the earlier statement and
    // its bound value.
    q.prepare(QStringLiteral("INSERT INTO bl (name) VALUES (?)"));
    q.addBindValue(name.trimmed());
    return q.exec();
}

PickQuery MemberStore::list(const QString &categoryCode)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT cardno, name, phone, address, sj, bh, xfje, userflag, health, medrequ, cardpno FROM hyzl");
    // An empty code means no WHERE at all: every member, in every category.
    if (!categoryCode.isEmpty()) {
        q.text += QStringLiteral(" WHERE cardpno = ?");
        q.values << categoryCode;
    }
    q.text += QStringLiteral(" ORDER BY cardno");
    return q;
}

PickQuery MemberStore::tickets(const QString &cardNo)
{
    return {QStringLiteral("SELECT F_proofNo, F_Date, F_Time, F_Staff, F_Operator, F_Money, F_Profit, F_PayStyle "
                           "FROM lsproofs WHERE cardno = ? ORDER BY f_date, F_proofNo"),
            {cardNo.trimmed()}};
}

PickQuery MemberStore::ticketLines(const QString &cardNo)
{
    return {QStringLiteral("SELECT s.F_proofNo, s.F_Date, s.F_Staff, s.F_PayStyle, s.F_Time, m.pm, m.dw, m.gg,"
                           " m.cd, m.F_Qty, m.F_Price, m.F_Money, m.F_EndDate, m.F_GoodsProofNo"
                           " FROM lsproofs s JOIN vlsproofm m ON s.F_proofno = m.f_proofno"
                           " WHERE s.cardno = ? ORDER BY s.F_date, s.F_proofNo, m.F_index"),
            {cardNo.trimmed()}};
}

PickQuery MemberStore::filtered(Filter filter, const QString &text, const QSqlDatabase &db)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT cardpno, cardno, name, address, phone, health, medrequ, bh, sj, xfje FROM hyzl WHERE ");
    QString pattern = LikeContains(text);
    // Birthday uses plain LIKE, so letter case follows the database; the disease branch uses the
    // dialect's case-blind operator instead.
    if (filter == Filter::Birthday) {
        pattern.chop(1); // ends with
        q.text += QStringLiteral("health LIKE ? ESCAPE '\\'");
    } else {
        q.text += QStringLiteral("medrequ ") + Dialect(db).likeCi() + QStringLiteral(" ? ESCAPE '\\'");
    }
    q.text += QStringLiteral(" ORDER BY cardno");
    q.values << pattern;
    return q;
}

// Zero rows deleted is not checked: a card number with no member still returns success, unlike
// update.
DbResult MemberStore::remove(const QString &cardNo)
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("DELETE FROM hyzl WHERE cardno = ?"));
    q.addBindValue(cardNo);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}
