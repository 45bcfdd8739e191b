#include "stock/core/purchaserows.h"

namespace PurchaseRows {

void readHead(const QSqlQuery &q, PurchaseHeadRow *head)
{
    head->number = q.value(0).toString().trimmed();
    head->date = q.value(1).toString();
    head->supplierId = q.value(2).toLongLong();
    head->supplierName = q.value(3).toString().trimmed();
    head->buyer = q.value(4).toString().trimmed();
    head->maker = q.value(5).toString();
    head->total = q.value(6).toDouble();
}

void readLine(const QSqlQuery &q, PurchaseLineRow *line)
{
    line->index = q.value(0).toInt();
    line->goodsId = q.value(1).toLongLong();
    line->name = q.value(2).toString();
    line->spec = q.value(3).toString();
    line->origin = q.value(4).toString();
    line->unit = q.value(5).toString();
    line->qty = q.value(6).toDouble();
    line->price = q.value(7).toDouble();
    line->amount = q.value(8).toDouble();
    line->remark = q.value(9).toString();
}

} // namespace PurchaseRows
