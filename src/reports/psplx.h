#pragma once

#include "reports/stockbrowserwindow.h"

namespace Ui {
class Tfmsplx;
}

// "商品流向查询": the stock rows of one goods and, for the row under the cursor, every
// movement that touched it.
class Tfmsplx : public StockBrowserWindow
{
    Q_OBJECT
public:
    explicit Tfmsplx(QWidget *parent = nullptr);
    ~Tfmsplx() override;

private:
    Ui::Tfmsplx *mUi;
};
