#pragma once

#include <QSqlError>
#include <QString>

// The outcome of a store's step: success, or what went wrong in the database's own words.
// Stores return it instead of showing anything; the window decides what the user is told.
struct DbResult {
    bool ok = true;
    QString reason; // the database's message when !ok; goes to the log, not to the user
    QString userText; // a refusal the user should read (a business rule, not a database fault)

    explicit operator bool() const { return ok; }
    static DbResult success() { return {}; }
    static DbResult failure(const QString &why) { return {false, why, {}}; }
    static DbResult failure(const QSqlError &error) { return {false, error.text(), {}}; }
    static DbResult refusal(const QString &text, const QString &why = {}) { return {false, why.isEmpty() ? text : why, text}; }
};
