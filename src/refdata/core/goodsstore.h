#pragma once

#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Goods items (table goods, bz 3) as the catalogue and the goods editor write them.
class GoodsStore
{
public:
    // The lists the goods editor offers and extends.
    enum class List { Units, Areas, PackUnits, Forms, Diseases };

    explicit GoodsStore(QSqlDatabase db = QSqlDatabase::database());

    // A list's entries, trimmed, in the order they were added; empty when the list's table
    // does not exist yet (the disease list appears with the first login).
    QStringList list(List which) const;
    DbResult addToList(List which, const QString &text);

    // The goods item's values of `columns` (a fixed list of goods columns in the caller's code,
    // never user input). False when there is no such goods; `result` says whether reading failed.
    bool read(qint64 id, const QStringList &columns, QVariantMap *values, DbResult *result) const;
    // A new goods item with these column values; `id` receives its id.
    DbResult insert(const QStringList &columns, const QVariantList &values, qint64 *id);
    // Writes these columns of the goods item; `gone` tells that no such goods exists any more.
    DbResult update(qint64 id, const QStringList &columns, const QVariantList &values, bool *gone);

    // Deletes the goods item `id` (never a category).
    DbResult remove(qint64 id);

private:
    QSqlDatabase mDb;
};
