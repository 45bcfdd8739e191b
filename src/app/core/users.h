#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QString>

#include <optional>

// The users table: names, password hashes, rights strings and the retail-return flag.
// Widget-free, so the login, the user list, the password change and the rights editor share
// one set of rules (names unique compared trimmed and without regard to case, passwords
// hashed and compared trimmed).
namespace Users {

struct Record {
    int id = 0;
    QString name;
    QString rights;           // users.qx
    QString retailReturnFlag; // users.lsth as text; empty for NULL
};

enum class Result {
    Ok,
    Duplicate, // another user already has the name
    NotFound,  // no user with that id (deleted meanwhile)
    Failed,    // the database refused; see the error text
};

// The rights string a new user starts with: it holds no code.
inline const QString NewUserRights = QStringLiteral("1");

// Every user name in the order the users were created.
std::optional<QStringList> names(QString *error);
// Creates "admin" with the given password. A workstation that loses the race to another one
// doing the same at the same moment counts as success.
bool createAdmin(const QString &password, QString *error);

// The user of that name (trimmed, any letter case); nullopt with an empty error when none.
std::optional<Record> findByName(const QString &name, QString *error);
std::optional<Record> findById(int id, QString *error);
// The user of that name when the password matches its hash; nullopt with an empty error when
// the name or the password is wrong.
std::optional<Record> checkPassword(const QString &name, const QString &password, QString *error);

// Every user in the order the users were created, for the user list.
DbResult list(QList<Record> *out);
// Users other than "admin" (any letter case, blanks around it), for the rights editor.
QList<Record> allButAdmin(QString *error);

Result add(const QString &name, const QString &password, QString *error);
Result rename(int id, const QString &name, QString *error);
Result remove(int id, QString *error);
Result setPassword(int id, const QString &password, QString *error);
Result setRights(int id, const QString &rights, const QString &retailReturnFlag, QString *error);

// A write's outcome as a store step (for reportIfFailed): only Ok succeeds; the reason is the
// database's message, or says the user was gone or the name taken.
DbResult asDbResult(Result result, const QString &error);

// The user name whose holder has every right regardless of the rights string.
bool isAdminName(const QString &name);

} // namespace Users
