#pragma once

#include "reports/stockbrowserwindow.h"

namespace Ui {
class Tfmkcyeb;
}

// "商品库存余额表": the goods in stock and, for the goods under the cursor, its stock rows.
class Tfmkcyeb : public StockBrowserWindow
{
    Q_OBJECT
public:
    explicit Tfmkcyeb(QWidget *parent = nullptr);
    ~Tfmkcyeb() override;

private:
    Ui::Tfmkcyeb *mUi;
};
