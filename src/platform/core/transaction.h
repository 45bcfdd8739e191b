#pragma once

#include <QSqlDatabase>
#include <QString>

// Scoped transaction: commit() commits, leaving the scope without it rolls back.
// A guard opened while another is open on the same connection joins it: its commit() only
// agrees, and leaving it without commit makes the outer commit fail and roll back, so a
// caller's transaction is all or nothing.
// On SQLite the transaction takes the write lock at once (BEGIN IMMEDIATE), so two
// workstations never deadlock upgrading a read lock.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db = QSqlDatabase::database());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return mActive; }
    bool isJoined() const { return mJoined; }
    QString error() const { return mError; }

    // True when the outermost transaction committed (or, for a joined guard, when nothing
    // has failed so far).
    bool commit();
    void rollback();

    // Is a transaction open on this connection?
    static bool isOpen(const QSqlDatabase &db);

private:
    bool exec(const QString &sql);

    QSqlDatabase mDb;
    bool mActive = false;
    bool mJoined = false;
    QString mError;
};
