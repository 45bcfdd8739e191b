#pragma once

#include "app/xd.h"
#include "reports/purchasesummaryreport.h"

namespace Ui {
class TFmspjh;
}

// "商品进货汇总": the audited purchases and returns of a date range per goods; a row lists the
// goods' purchase document lines of the range.
class TFmspjh : public PurchaseSummaryReport
{
    Q_OBJECT
public:
    explicit TFmspjh(QWidget *parent = nullptr);
    ~TFmspjh() override;

    PickQuery PickSql;

private:
    void runQuery() override;
    void printReport() override;
    void summaryRowClicked(int row, const QVariant &key) override;
    void goodsSearch();

    Ui::TFmspjh *mUi;
    PickModes::Registration mGoodsPick;
};
