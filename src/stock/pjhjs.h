#pragma once

#include "stock/settlementform.h"

#include <QPointer>

namespace Ui {
class Tfmjhjs;
}

// The settlement by amount "进货结算": pays a supplier and writes off his open purchase lines;
// 计算 spreads the amount paid and the amount written off over the picked lines from the top.
class Tfmjhjs : public SettlementForm
{
    Q_OBJECT
public:
    explicit Tfmjhjs(QWidget *parent = nullptr);
    ~Tfmjhjs() override;

    void calculateClick(); // 计算
    void clearClick();     // 清零

protected:
    void goodsShown(int row) override;
    void started() override;
    void afterAudit(const QString &number) override;

private:
    void capAmounts(int row);
    void checkTyped(int row, int col);

    Ui::Tfmjhjs *mUi;
};

extern QPointer<Tfmjhjs> fmjhjs;
