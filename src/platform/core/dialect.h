#pragma once

#include <QSqlDatabase>
#include <QString>

// The few places where SQLite and PostgreSQL differ. Everything else is written once in
// portable SQL.
class Dialect
{
public:
    enum class Engine { SQLite, PostgreSQL };

    explicit Dialect(const QSqlDatabase &db);
    explicit Dialect(Engine engine) : mEngine(engine) {}

    Engine engine() const { return mEngine; }
    bool isSQLite() const { return mEngine == Engine::SQLite; }
    bool isPostgres() const { return mEngine == Engine::PostgreSQL; }

    // Expressions giving the server's date as "yyyy-MM-dd" and time of day as "hh:mm:ss".
    QString currentDateExpr() const;
    QString currentTimeExpr() const;
    // "<expr> = ?" compared without regard to letter case, for columns not declared so.
    QString ciEquals(const QString &expr) const;
    // LIKE without regard to letter case.
    QString likeCi() const;
    // An inner join that the planner takes in the written order (left table outermost), for
    // a selection that must start from its most selective table.
    QString joinInOrder() const { return isSQLite() ? QStringLiteral("CROSS JOIN") : QStringLiteral("JOIN"); }
    // Replaces the engine tokens of the schema scripts ({{ID}}, {{CI}}, {{REAL}}).
    QString translateSchema(QString sql) const;
    // A quoted identifier (names read from boot.ini never reach SQL as text).
    static QString quoteIdentifier(const QString &name);

private:
    Engine mEngine;
};
