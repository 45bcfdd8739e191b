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

private:
    void firstShown() override;
    void runQuery() override;
    void printReport() override;
    void summaryRowClicked(int row, const QVariant &key) override;
    void goodsSearch();

    Ui::Tfmsp *mUi;
    PickModes::Registration mGoodsPick;
};
