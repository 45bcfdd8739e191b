#pragma once

#include "reports/retailsalesreport.h"

namespace Ui {
class Tfmsky;
}

// "收款员数据查询": takings per cashier and payment style; a row lists those tickets.
class Tfmsky : public RetailSalesReport
{
    Q_OBJECT
public:
    explicit Tfmsky(QWidget *parent = nullptr);
    ~Tfmsky() override;

protected:
    void showEvent(QShowEvent *event) override;
    void summaryRowClicked(int row) override;

private:
    void BitBtn1Click();
    void BitBtn2Click();

    Ui::Tfmsky *mUi;
    bool mFilled = false;
};
