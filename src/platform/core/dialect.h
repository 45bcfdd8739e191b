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
    // Money a statement works out (a product of quantity and price, a sum, a difference) in
    // whole fen, rounded once in decimal with halves away from zero, as Money::toFen rounds: near
    // a half fen the figure as written to 15 significant digits decides, so 0.5 x 0.29 (held as
    // 0.14499...) is 15 fen and 0.5 x 1.01 is 51 fen on both engines. ROUND alone rounds the
    // binary figure (14 fen), and on PostgreSQL a double's half goes to the even fen. The result
    // is a whole number held as a double (cheap to group and add); wholeFen() casts it.
    QString fenRound(const QString &expr) const;
    // The same as an integer (BIGINT).
    QString wholeFen(const QString &expr) const;
    // The same back in yuan: the figure shows, prints and exports as the fen it was rounded to.
    QString atFen(const QString &expr) const;
    // Replaces the engine tokens of the schema scripts ({{ID}}, {{CI}}, {{REAL}}).
    QString translateSchema(QString sql) const;
    // A quoted identifier (names read from boot.ini never reach SQL as text).
    static QString quoteIdentifier(const QString &name);

private:
    Engine mEngine;
};
