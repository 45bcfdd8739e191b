#pragma once

#include "app/xd.h"

#include <QDialog>

class DataSet;

namespace Ui {
class Tfmjhbb;
}

// "零售进货报表": one supplier's audited acceptances, returns and price corrections of a date
// range, line by line, with what the goods will fetch at the present retail price.
class Tfmjhbb : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmjhbb(QWidget *parent = nullptr);
    ~Tfmjhbb() override;

    DataSet *ADOQuery1() const { return mQuery; }
    PickQuery PickSql;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void supplierSearch();
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn3Click();

    Ui::Tfmjhbb *mUi;
    DataSet *mQuery;
    PickModes::Registration mSupplierPick;
    bool mShown = false;
};
