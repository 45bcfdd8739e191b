#pragma once

#include "reports/supplierreportwindow.h"

class HiddenSelectBox;

namespace Ui {
class Tfmspflb;
}

// "分类销售": retail sales of a date range per goods with cost, gross profit and present stock,
// by category and supplier. 查询 runs only while the hidden "选择" is shown and ticked.
class Tfmspflb : public SupplierReportWindow
{
    Q_OBJECT
public:
    explicit Tfmspflb(QWidget *parent = nullptr);
    ~Tfmspflb() override;

protected:
    void runQuery() override;
    void firstShown() override;

private:
    Ui::Tfmspflb *mUi;
    HiddenSelectBox *mSelect;
};
