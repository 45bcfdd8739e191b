#pragma once

#include "stock/purchasequerywindow.h"

// 验收单查询: the goods acceptances of a date range and their lines.
class Tfmysdcx : public PurchaseQueryWindow
{
    Q_OBJECT
public:
    explicit Tfmysdcx(QWidget *parent = nullptr);
};
