#include "refdata/core/goodsstore.h"

#include <QSqlQuery>

GoodsStore::GoodsStore(QSqlDatabase db) : mDb(std::move(db))
{
}

DbResult GoodsStore::remove(qint64 id)
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("DELETE FROM goods WHERE F_spid = ? AND bz = 3"));
    q.addBindValue(id);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}
