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

private:
    void firstShown() override;
    void runQuery() override;
    void printReport() override;
    void summaryRowClicked(int row, const QVariant &key) override;
    Ui::Tfmsky *mUi;
};
