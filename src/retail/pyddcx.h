#pragma once

#include <QDialog>

class DataSet;
class HeadLinesBrowser;

namespace Ui {
class TFMYDDCX;
}

// The reservation query (预订单查询): the reservations of a date range, optionally of one user,
// with the lines of the one under the cursor; finds one by part of its number, reprints it,
// and lets "admin" delete one.
class TFMYDDCX : public QDialog
{
    Q_OBJECT
public:
    explicit TFMYDDCX(QWidget *parent = nullptr);
    ~TFMYDDCX() override;

    DataSet *heads() const;
    DataSet *lines() const;

    void RzBitBtn1Click(); // 查询
    void RzEdit1Enter();   // 定位
    void RzBitBtn2Click(); // 打印
    void N1Click();        // 删除 (the heads grid's pop-up menu)

private:
    void openHeads(int row);

    Ui::TFMYDDCX *mUi;
    HeadLinesBrowser *mBrowser;
    QString mFrom, mTo, mUser; // the dates and the user of the last 查询
};
