#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class Tfmhyjf;
}

class DataSet;

// Redemption of member points (会员积分兑奖): an amount taken off the member's balance in
// exchange for a reward, or put back with a negative amount, each with a history row. Opened
// modally by the member window for the member of its current row.
class Tfmhyjf : public QDialog
{
    Q_OBJECT
public:
    Tfmhyjf(const QString &cardNo, const QString &name, const QString &balanceText, QWidget *parent = nullptr);
    ~Tfmhyjf() override;

    DataSet *history() const { return mHistory; }

private:
    void FormShow();
    void RzToolButton1Click(); // 新增
    void RzToolButton2Click(); // 保存
    void setEntering(bool entering);
    void showBalance();

    Ui::Tfmhyjf *mUi;
    DataSet *mHistory;
};
