/*
 * Lists, checks, deletes and saves stock locations in storeloc through one database handle. save
 * runs its write and, for a default location, the clearing of other front defaults inside one
 * Transaction that commits only after both statements succeed. The other methods each run a single
 * statement and report through DbResult or an error text.
 */
#include "refdata/core/locationstore.h"

#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The type whose locations save keeps to a single default by clearing the others' flag.
const QString kFrontType = QStringLiteral("前台");

} // namespace

LocationStore::LocationStore(QSqlDatabase db) : mDb(std::move(db))
{
}

QList<LocationStore::Location> LocationStore::list(QString *error) const
{
    QList<Location> out;
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT F_storeloc, F_simplename, F_loctype, F_flag FROM storeloc ORDER BY F_storeloc"))) {
        // error is optional; with a null pointer a failed read just gives the empty list.
        if (error)
            *error = q.lastError().text();
        return out;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return out;
}

DbResult LocationStore::holdsStock(const QString &name, bool *holds) const
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT count(*) FROM singprof WHERE F_storeloc = ?"));
    q.addBindValue(name);
    // A failed exec or a missing count row is a failure, and holds is then left untouched.
    if (!q.exec() || !q.next())
        return DbResult::failure(q.lastError());
    *holds = q.value(0).toInt() > 0;
    return DbResult::success();
}

DbResult LocationStore::remove(const QString &name)
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("DELETE FROM storeloc WHERE F_storeloc = ?"));
    q.addBindValue(name);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}

DbResult LocationStore::save(const Location &l, bool isNew)
{
    Transaction tx(mDb);
    QSqlQuery q(mDb);
    if (isNew) {
        q.prepare(QStringLiteral("INSERT INTO storeloc (F_storeloc, F_simplename, F_loctype, F_flag) VALUES (?, ?, ?, ?)"));
        q.addBindValue(l.name);
        q.addBindValue(l.shortName);
        q.addBindValue(l.type);
        q.addBindValue(l.flag);
    } else {
        // An existing location keeps its name and short name; only its type and flag change.
        q.prepare(QStringLiteral("UPDATE storeloc SET F_loctype = ?, F_flag = ? WHERE F_storeloc = ?"));
        q.addBindValue(l.type);
        q.addBindValue(l.flag);
        q.addBindValue(l.name);
    }
    if (!q.exec())
        return DbResult::failure(q.lastError());
    // A location another workstation deleted meanwhile is not saved.
    if (!isNew && q.numRowsAffected() != 1)
        return DbResult::failure(QStringLiteral("location %1 is gone").arg(l.name));
    // Flag 0 makes this the default, so every other 前台 location gets flag 1; the name condition
    // keeps this row at 0.
    if (l.flag == 0) {
        QSqlQuery others(mDb);
        others.prepare(QStringLiteral("UPDATE storeloc SET F_flag = 1 WHERE F_loctype = ? AND F_storeloc <> ?"));
        others.addBindValue(kFrontType);
        others.addBindValue(l.name);
        if (!others.exec())
            return DbResult::failure(others.lastError());
    }
    if (!tx.commit())
        return DbResult::failure(tx.error());
    return DbResult::success();
}
