#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class Dialect;

// Numbered schema scripts, applied in order and recorded in table schema_migrations.
// A script is portable SQL with the engine tokens of Dialect::translateSchema; statements end
// with ";" at the end of a line, and a statement that begins with "@sqlite " or "@pg " runs on
// that engine only.
class Migrations
{
public:
    struct Script {
        int version = 0;
        QString name;
        QString sql;
    };

    // Reads every "NNNN_name.sql" in a folder (a resource folder such as ":/schema").
    static QList<Script> fromFolder(const QString &folder);
    // The program's own schema scripts, shipped inside it (data/schema).
    static QList<Script> shipped();
    static QStringList statements(const QString &sql, const Dialect &dialect);

    // Applies the scripts the database has not recorded yet, each in its own transaction,
    // serialised against other workstations doing the same. Returns false with a reason.
    static bool apply(QSqlDatabase db, const QList<Script> &scripts, QString *error);
    static QList<int> applied(QSqlDatabase db);
};
