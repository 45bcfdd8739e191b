#pragma once

#include "app/xd.h"

#include <QDialog>

class DataSet;
class HiddenSelectBox;

namespace Ui {
class Tfmspflb;
}

// "分类销售": retail sales of a date range per goods with cost, gross profit and present stock,
// by category and supplier. 查询 runs only while the hidden "选择" is shown and ticked.
class Tfmspflb : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmspflb(QWidget *parent = nullptr);
    ~Tfmspflb() override;

    DataSet *ADOQuery1() const { return mQuery; }
    PickQuery PickSql;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void supplierSearch();
    void RzBitBtn1Click();
    void RzBitBtn2Click();

    Ui::Tfmspflb *mUi;
    DataSet *mQuery;
    HiddenSelectBox *mSelect;
    PickModes::Registration mSupplierPick;
    bool mShown = false;
};
