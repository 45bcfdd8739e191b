/*
 * Reads and writes goods rows and the goods editor's pick lists through the database handle given
 * at construction. tableOf maps each List to a table and column, which list and addToList splice
 * into their SQL. read, insert, update and remove address goods by F_spid with bound values.
 * Failures come back as DbResult built from the query's last error, and read and update report a
 * missing goods separately from a failed statement.
 */
#include "refdata/core/goodsstore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

struct ListTable {
    QString table;
    QString column;
};

ListTable tableOf(GoodsStore::List which)
{
    switch (which) {
    case GoodsStore::List::Units: return {QStringLiteral("dw"), QStringLiteral("dwmx")};
    case GoodsStore::List::Areas: return {QStringLiteral("goodsarea"), QStringLiteral("F_goodsarea")};
    case GoodsStore::List::PackUnits: return {QStringLiteral("jdw"), QStringLiteral("dwmx")};
    case GoodsStore::List::Forms: return {QStringLiteral("jx"), QStringLiteral("jxmx")};
    case GoodsStore::List::Diseases: break;
    }
    // Diseases, and any value no case returns for, read the bl table's name column.
    return {QStringLiteral("bl"), QStringLiteral("name")};
}

} // namespace

GoodsStore::GoodsStore(QSqlDatabase db) : mDb(std::move(db))
{
}

QStringList GoodsStore::list(List which) const
{
    const ListTable t = tableOf(which);
    QStringList out;
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    // A failed statement, such as on a table not there yet, gives the empty list rather than an
    // error.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(t.column, t.table)))
        return out;
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

DbResult GoodsStore::addToList(List which, const QString &text)
{
    const ListTable t = tableOf(which);
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(t.table, t.column));
    q.addBindValue(text);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}

bool GoodsStore::read(qint64 id, const QStringList &columns, QVariantMap *values, DbResult *result) const
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM goods WHERE F_spid = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        *result = DbResult::failure(q.lastError());
        return false;
    }
    *result = DbResult::success();
    // Success is set before the row test, so a false return with a successful result means no
    // goods has this id.
    if (!q.next())
        return false;
    // Values are keyed by the column texts exactly as passed.
    for (int c = 0; c < columns.size(); ++c)
        values->insert(columns.at(c), q.value(c));
    return true;
}

DbResult GoodsStore::insert(const QStringList &columns, const QVariantList &values, qint64 *id)
{
    QStringList marks;
    // One placeholder per column; values are bound in the order given, so they must match columns
    // in count and order.
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("INSERT INTO goods (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
              + marks.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING F_spid"));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    *id = q.next() ? q.value(0).toLongLong() : 0;
    return DbResult::success();
}

DbResult GoodsStore::update(qint64 id, const QStringList &columns, const QVariantList &values, bool *gone)
{
    QSqlQuery q(mDb);
    // Joining with " = ?, " and closing with " = ?" turns {a, b} into "a = ?, b = ? WHERE F_spid =
    // ?", so the id is bound after all values.
    q.prepare(QStringLiteral("UPDATE goods SET ") + columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?")
              + QStringLiteral(" WHERE F_spid = ?"));
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.addBindValue(id);
    *gone = false;
    if (!q.exec())
        return DbResult::failure(q.lastError());
    // No changed row means the goods no longer exists; gone separates this from a failed
    // statement.
    if (q.numRowsAffected() < 1) {
        *gone = true;
        return DbResult::failure(QStringLiteral("goods %1 is gone").arg(id));
    }
    return DbResult::success();
}

DbResult GoodsStore::remove(qint64 id)
{
    QSqlQuery q(mDb);
    // The bz = 3 condition leaves category rows untouched; an id matching nothing still reports
    // success.
    q.prepare(QStringLiteral("DELETE FROM goods WHERE F_spid = ? AND bz = 3"));
    q.addBindValue(id);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}
