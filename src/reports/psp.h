#pragma once

#include "app/xd.h"
#include "reports/retailsalesreport.h"

namespace Ui {
class Tfmsp;
}

// "商品销售查询": the ticket lines of a date range per goods, price, cost price and batch,
// with takings, cost and gross profit; a row lists that goods' lines.
class Tfmsp : public RetailSalesReport
{
    Q_OBJECT
public:
    explicit Tfmsp(QWidget *parent = nullptr);
    ~Tfmsp() override;

    PickQuery PickSql;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void summaryRowClicked(int row) override;

private:
    void goodsSearch();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    Ui::Tfmsp *mUi;
    PickModes::Registration mGoodsPick;
    bool mFilled = false;
};
