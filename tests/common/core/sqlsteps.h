#pragma once

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Fixture statements for tests: values bound in order; a failure is logged and returned.
// Statements without values run unprepared (PostgreSQL prepares no DDL).
inline bool execSql(const QString &sql, const QVariantList &values = {},
                    const QSqlDatabase &db = QSqlDatabase::database())
{
    QSqlQuery q(db);
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        qWarning() << sql << q.lastError().text();
    return ok;
}

// The first column of the first row; invalid when there is none or the statement failed.
inline QVariant queryValue(const QString &sql, const QVariantList &values = {},
                           const QSqlDatabase &db = QSqlDatabase::database())
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        if (q.lastError().isValid())
            qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}
