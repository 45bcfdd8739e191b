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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void summaryRowClicked(int row) override;

private:
    void goodsSearch();
    void BitBtn1Click();

    Ui::TFmspjh *mUi;
    PickModes::Registration mGoodsPick;
};
