#pragma once

#include "reports/retailsalesreport.h"

class QLineEdit;
class QTableView;

// What the purchase totals per supplier and per goods add to the report frame: the id field
// read as a whole number (0 when empty) and a preview of the window's template with the range
// and the id text.
class PurchaseSummaryReport : public RetailSalesReport
{
    Q_OBJECT
public:
    using RetailSalesReport::RetailSalesReport;

protected:
    // The id in `field`: 0 when empty. Any other text than a whole number gives
    // "没有符合条件的单据" and false, so nothing is queried.
    bool readId(QLineEdit *field, qint64 *id);
    // Variables rq1, rq2 (the range of the last 查询) and ks (the text of `field`).
    void previewSummary(const QString &templateName, QLineEdit *field);

    // Purchase documents are no tickets: the lower grid opens nothing.
    void linesDoubleClicked() override {}
};
