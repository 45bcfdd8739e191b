#pragma once

#include "app/docsheetform.h"

#include <QPointer>

namespace Ui {
class Tfmjhjs;
}

// The settlement by amount "进货结算": pays a supplier and writes off his open purchase lines;
// 计算 spreads the amount paid and the amount written off over the picked lines from the top.
class Tfmjhjs : public DocSheetForm
{
    Q_OBJECT
public:
    explicit Tfmjhjs(QWidget *parent = nullptr);
    ~Tfmjhjs() override;

    void calculateClick(); // 计算
    void clearClick();     // 清零

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void goodsShown(int row) override;
    void headFilled(DocumentHead &head) const override;
    void headShown(const DocumentHead &head) override;
    void started() override;
    void stateChanged() override;
    void afterAudit(const QString &number) override;

private:
    void capAmounts(int row);
    void checkTyped(int row, int col);
    void showSupplierPanes(const QString &supplierText);
    void showPayableTotal();

    Ui::Tfmjhjs *mUi;
    int mShownWay = 0; // f_jsfs of the settlement shown; 0 for none
};

extern QPointer<Tfmjhjs> fmjhjs;
