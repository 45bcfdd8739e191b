#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The statements a piece of code runs on a connection, each with the plan the engine chose
// for it: on SQLite the text is traced as it runs and its EXPLAIN QUERY PLAN read afterwards;
// on PostgreSQL the server's auto_explain hands every executed plan to the session (as JSON,
// at the level of a warning: the program's connections pass nothing milder).
// Sequential scans are switched off there while recording, so a tiny test table still shows
// whether an index can serve the statement.
struct PlannedStatement {
    QString sql;
    // SQLite: the plan's lines ("SEARCH m USING INDEX ..."); PostgreSQL: one line per plan node,
    // "<node type> on <table>[ (no condition)]", the last for an index scan that reads a whole
    // index.
    QStringList plan;
};

struct PlanRecording {
    bool ok = false;
    QString error;
    QList<PlannedStatement> statements;
};

// Runs `work` with the statements of `db` recorded. PostgreSQL needs the auto_explain module
// (the server's own contrib) and a superuser; without them `ok` is false and `error` says why.
PlanRecording recordPlans(const QSqlDatabase &db, const std::function<void()> &work);

// The plan lines of `s` that read a whole table or build a view or subquery as a temporary
// table, other than those of `smallTables` (lower case; aliases are resolved from the text).
QStringList wholeTableReads(const PlannedStatement &s, const QStringList &smallTables);
