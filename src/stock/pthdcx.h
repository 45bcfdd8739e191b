#pragma once

#include "stock/purchasequerywindow.h"

// 退货单查询: the purchase returns of a date range and their lines.
class Tfmthdcx : public PurchaseQueryWindow
{
    Q_OBJECT
public:
    explicit Tfmthdcx(QWidget *parent = nullptr);
};
