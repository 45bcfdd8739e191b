#pragma once

#include "platform/core/dbresult.h"

#include <QSqlDatabase>

// Goods items (table goods, bz 3) as the catalogue and the goods editor write them.
class GoodsStore
{
public:
    explicit GoodsStore(QSqlDatabase db = QSqlDatabase::database());

    // Deletes the goods item `id` (never a category).
    DbResult remove(qint64 id);

private:
    QSqlDatabase mDb;
};
