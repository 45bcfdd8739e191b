#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// A caller's SELECT for the pick list (its PickSql): the statement, and the values it binds in
// order. Text the user typed is always one of the values, never part of the statement.
struct PickQuery {
    QString text;
    QVariantList values;
    // Columns the write-back reads but the pick list does not show.
    QStringList hidden = {};
};
