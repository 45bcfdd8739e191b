/*
 * Reads and writes user records in table users. Names are compared by a trimmed, lower-cased key
 * in SQL, so names that differ only in letter case or surrounding blanks count as the same.
 * Lookups return std::optional after clearing *error, so an empty result with an empty error means
 * no match. Writes return a Result that asDbResult turns into a DbResult. add and rename test the
 * name and write it inside one Transaction, and writeOne maps the number of changed rows to Ok or
 * NotFound. Every password write stores PasswordHash output.
 */
#include "app/core/users.h"

#include "platform/core/passwordhash.h"
#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The key names are compared by; the unique index on users is built on the same expression.
const QString kNameKey = QStringLiteral("lower(trim(CAST(usrnam AS TEXT)))");
// The bound argument goes through the same expression, so " Bob" and "bob" compare equal.
const QString kArgKey = QStringLiteral("lower(trim(CAST(? AS TEXT)))");

QString failure(const QSqlQuery &q)
{
    return q.lastError().text();
}

// Column positions follow kColumns: id, name, rights, return flag. A NULL return flag becomes a
// null string.
Users::Record recordOf(const QSqlQuery &q)
{
    Users::Record r;
    r.id = q.value(0).toInt();
    r.name = q.value(1).toString();
    r.rights = q.value(2).toString();
    r.retailReturnFlag = q.value(3).isNull() ? QString() : q.value(3).toString();
    return r;
}

// The trailing blank lets "WHERE" or "ORDER BY" be appended directly.
const QString kColumns = QStringLiteral("SELECT users, usrnam, qx, lsth FROM users ");

// Another user (not `exceptId`) already holds the name?
std::optional<bool> nameTaken(const QString &name, int exceptId, QString *error)
{
    // A failed query gives nullopt with *error set. A count above 0 means another id already holds
    // the name.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT count(*) FROM users WHERE ") + kNameKey + QStringLiteral(" = ")
              + kArgKey + QStringLiteral(" AND users <> ?"));
    q.addBindValue(name);
    q.addBindValue(exceptId);
    if (!q.exec() || !q.next()) {
        *error = failure(q);
        return std::nullopt;
    }
    return q.value(0).toInt() > 0;
}

// Runs a prepared write that must change exactly one row.
Users::Result writeOne(QSqlQuery &q, QString *error)
{
    if (!q.exec()) {
        *error = failure(q);
        return Users::Result::Failed;
    }
    // Any count other than one changed row reads as NotFound.
    return q.numRowsAffected() == 1 ? Users::Result::Ok : Users::Result::NotFound;
}

} // namespace

namespace Users {

// Names come in id order; on failure nullopt is returned with *error set.
std::optional<QStringList> names(QString *error)
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT usrnam FROM users ORDER BY users"))) {
        *error = failure(q);
        return std::nullopt;
    }
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool createAdmin(const QString &password, QString *error)
{
    // An empty hash is treated as failure, and nothing is written.
    const QString hash = PasswordHash::make(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("password hashing failed");
        return false;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO users (usrnam, usrpwd, qx) VALUES ('admin', ?, ?)"));
    q.addBindValue(hash);
    q.addBindValue(NewUserRights);
    if (q.exec())
        return true;
    *error = failure(q);
    // Another workstation created it first.
    QString ignored;
    // A failed insert still counts as success when an admin row exists; *error keeps the insert's
    // message either way.
    return findByName(QStringLiteral("admin"), &ignored).has_value();
}

std::optional<Record> findByName(const QString &name, QString *error)
{
    // Clearing *error lets a caller tell "no such user" (nullopt, empty error) from a failed
    // query.
    error->clear();
    QSqlQuery q;
    q.prepare(kColumns + QStringLiteral("WHERE ") + kNameKey + QStringLiteral(" = ") + kArgKey);
    q.addBindValue(name);
    if (!q.exec()) {
        *error = failure(q);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return recordOf(q);
}

std::optional<Record> findById(int id, QString *error)
{
    error->clear();
    QSqlQuery q;
    q.prepare(kColumns + QStringLiteral("WHERE users = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        *error = failure(q);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return recordOf(q);
}

std::optional<Record> checkPassword(const QString &name, const QString &password, QString *error)
{
    error->clear();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT users, usrnam, qx, lsth, usrpwd FROM users WHERE ") + kNameKey
              + QStringLiteral(" = ") + kArgKey);
    q.addBindValue(name);
    if (!q.exec()) {
        *error = failure(q);
        return std::nullopt;
    }
    // An unknown name and a wrong password give the same result, nullopt with an empty error.
    if (!q.next() || !PasswordHash::verify(q.value(4).toString(), password))
        return std::nullopt;
    return recordOf(q);
}

DbResult list(QList<Record> *out)
{
    out->clear();
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(kColumns + QStringLiteral("ORDER BY users")))
        return DbResult::failure(q.lastError());
    while (q.next())
        out->append(recordOf(q));
    return DbResult::success();
}

// The comparison uses the normalised key, so " ADMIN" is left out as well. On failure the list is
// empty and *error is set.
QList<Record> allButAdmin(QString *error)
{
    error->clear();
    QList<Record> out;
    QSqlQuery q;
    if (!q.exec(kColumns + QStringLiteral("WHERE ") + kNameKey + QStringLiteral(" <> 'admin' ORDER BY users"))) {
        *error = failure(q);
        return out;
    }
    while (q.next())
        out << recordOf(q);
    return out;
}

Result add(const QString &name, const QString &password, QString *error)
{
    const QString hash = PasswordHash::make(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("password hashing failed");
        return Result::Failed;
    }
    Transaction tx;
    // The id 0 is passed as the excluded id, so the test is effectively against all existing
    // users.
    const auto taken = nameTaken(name, 0, error);
    if (!taken)
        return Result::Failed;
    // Returning here skips the commit, so nothing is written.
    if (*taken)
        return Result::Duplicate;
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO users (usrnam, usrpwd, qx) VALUES (?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(hash);
    q.addBindValue(NewUserRights);
    if (!q.exec()) {
        *error = failure(q);
        return Result::Failed;
    }
    // The name test and the insert become visible together only when the commit succeeds.
    if (!tx.commit()) {
        *error = tx.error();
        return Result::Failed;
    }
    return Result::Ok;
}

Result rename(int id, const QString &name, QString *error)
{
    Transaction tx;
    // The user's own id is excluded, so renaming "bob" to "Bob" is no duplicate.
    const auto taken = nameTaken(name, id, error);
    if (!taken)
        return Result::Failed;
    if (*taken)
        return Result::Duplicate;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE users SET usrnam = ? WHERE users = ?"));
    q.addBindValue(name);
    q.addBindValue(id);
    // An id that no longer exists gives NotFound, and the transaction is not committed.
    const Result r = writeOne(q, error);
    if (r != Result::Ok)
        return r;
    if (!tx.commit()) {
        *error = tx.error();
        return Result::Failed;
    }
    return Result::Ok;
}

Result remove(int id, QString *error)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM users WHERE users = ?"));
    q.addBindValue(id);
    // Runs without a transaction; a missing id gives NotFound.
    return writeOne(q, error);
}

Result setPassword(int id, const QString &password, QString *error)
{
    const QString hash = PasswordHash::make(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("password hashing failed");
        return Result::Failed;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE users SET usrpwd = ? WHERE users = ?"));
    q.addBindValue(hash);
    q.addBindValue(id);
    // Only the hash is stored; writeOne reports an unknown id as NotFound.
    return writeOne(q, error);
}

Result setRights(int id, const QString &rights, const QString &retailReturnFlag, QString *error)
{
    // One statement, so the rights never stand without their return flag.
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE users SET qx = ?, lsth = ? WHERE users = ?"));
    q.addBindValue(rights);
    q.addBindValue(retailReturnFlag);
    q.addBindValue(id);
    return writeOne(q, error);
}

// Ok, Duplicate and NotFound map to fixed texts; only Failed passes on the caller's error text.
DbResult asDbResult(Result result, const QString &error)
{
    switch (result) {
    case Result::Ok: return DbResult::success();
    case Result::Duplicate: return DbResult::failure(QStringLiteral("another user has the name"));
    case Result::NotFound: return DbResult::failure(QStringLiteral("no such user (deleted meanwhile)"));
    case Result::Failed: break;
    }
    return DbResult::failure(error);
}

bool isAdminName(const QString &name)
{
    // The test is on the trimmed name in any letter case, matching Session::isAdminName.
    return name.trimmed().toUpper() == u"ADMIN";
}

} // namespace Users
