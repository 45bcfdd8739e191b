#pragma once

#include "stock/purchasequerywindow.h"

// 订价单查询: the purchase price corrections of a date range and their lines.
class Tdjdcxfm : public PurchaseQueryWindow
{
    Q_OBJECT
public:
    explicit Tdjdcxfm(QWidget *parent = nullptr);
};
