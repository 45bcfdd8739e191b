#pragma once

#include "stock/purchasequerywindow.h"

// 计划单查询: the purchase plans of a date range and their lines.
class Tfmjhcx : public PurchaseQueryWindow
{
    Q_OBJECT
public:
    explicit Tfmjhcx(QWidget *parent = nullptr);
};
