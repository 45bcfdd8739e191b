#pragma once

#include "reports/supplierreportwindow.h"

namespace Ui {
class Tfmjhbb;
}

// "零售进货报表": one supplier's audited acceptances, returns and price corrections of a date
// range, line by line, with what the goods will fetch at the present retail price.
class Tfmjhbb : public SupplierReportWindow
{
    Q_OBJECT
public:
    explicit Tfmjhbb(QWidget *parent = nullptr);
    ~Tfmjhbb() override;

protected:
    void runQuery() override;
    void supplierFound() override;

private:
    void RzBitBtn2Click();

    Ui::Tfmjhbb *mUi;
};
