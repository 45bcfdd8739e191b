#pragma once

#include "stock/purchasequerywindow.h"

// 结算单查询: the supplier settlements of a date range and their lines, which also export.
class Tjsdcxfm : public PurchaseQueryWindow
{
    Q_OBJECT
public:
    explicit Tjsdcxfm(QWidget *parent = nullptr);
};
