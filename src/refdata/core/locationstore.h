#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Stock locations (table storeloc) as the locations window lists and edits them.
class LocationStore
{
public:
    struct Location {
        QString name;
        QString shortName;
        QString type;  // "前台", "合格品库", ...
        int flag = 1;  // 0: the default location of its type
    };

    explicit LocationStore(QSqlDatabase db = QSqlDatabase::database());

    // Every location by name; empty with `error` set when the read failed.
    QList<Location> list(QString *error = nullptr) const;
    // Whether stock rows stand at the location (`holds`); a failed read is never "none".
    DbResult holdsStock(const QString &name, bool *holds) const;
    DbResult remove(const QString &name);
    // A new location (isNew) or a changed type and default flag of an existing one (which must
    // still exist). A default front location makes every other front location no default, in
    // the same transaction.
    DbResult save(const Location &location, bool isNew);

private:
    QSqlDatabase mDb;
};
