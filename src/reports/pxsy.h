#pragma once

#include "reports/retailsalesreport.h"

namespace Ui {
class Tfmxsy;
}

// "销售员业绩查询": takings per line salesperson; a row lists the salesperson's tickets.
class Tfmxsy : public RetailSalesReport
{
    Q_OBJECT
public:
    explicit Tfmxsy(QWidget *parent = nullptr);
    ~Tfmxsy() override;

private:
    void runQuery() override;
    void printReport() override;
    void summaryRowClicked(int row, const QVariant &key) override;
    Ui::Tfmxsy *mUi;
};
