#pragma once

#include "reports/retailsalesreport.h"

namespace Ui {
class Tfmcxsp;
}

// "商品销售查询" of the promotion goods (goods with a promotion flag): quantity, takings and
// cost per goods; a row lists the lines behind it.
class Tfmcxsp : public RetailSalesReport
{
    Q_OBJECT
public:
    explicit Tfmcxsp(QWidget *parent = nullptr);
    ~Tfmcxsp() override;

private:
    void firstShown() override;
    void runQuery() override;
    void printReport() override;
    void summaryRowClicked(int row, const QVariant &key) override;

    Ui::Tfmcxsp *mUi;
};
