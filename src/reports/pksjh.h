#pragma once

#include "app/xd.h"
#include "reports/purchasesummaryreport.h"

namespace Ui {
class TFmksjh;
}

// "客商进货汇总": the audited purchases, returns and price corrections of a date range per
// supplier; a row lists the supplier's documents of the range, "单据明细" a document's lines
// over them (Esc hides the lines again).
class TFmksjh : public PurchaseSummaryReport
{
    Q_OBJECT
public:
    explicit TFmksjh(QWidget *parent = nullptr);
    ~TFmksjh() override;

    DataSet *documentLines() const { return mDocLines; }

    PickQuery PickSql;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runQuery() override;
    void printReport() override;
    void summaryRowClicked(int row, const QVariant &key) override;
    void supplierSearch();
    void documentClicked();
    void BitBtn2Click();

    Ui::TFmksjh *mUi;
    DataSet *mDocLines;
    PickModes::Registration mSupplierPick;
};
