#pragma once

#include "stock/core/purchaseplans.h"

#include <QDialog>
#include <QPointer>

class QStandardItemModel;

namespace Ui {
class Tfmxd2;
}

// "选单": the approved, unused purchase plans over the lines of the current one; 确定 hands
// the chosen plan to the acceptance.
class Tfmxd2 : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmxd2(QWidget *parent = nullptr);
    ~Tfmxd2() override;

    // The plan 确定 chose, with its lines; empty number when none was chosen.
    PurchasePlans::Head chosen;
    QList<PurchasePlans::Line> chosenLines;

    int planCount() const { return int(mPlans.size()); }
    // Makes plan `row` current and shows its lines.
    void selectPlan(int row);
    void okClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLines(int row);

    Ui::Tfmxd2 *mUi;
    QStandardItemModel *mPlanModel, *mLineModel;
    QList<PurchasePlans::Head> mPlans;
    QList<PurchasePlans::Line> mLines;
};

extern QPointer<Tfmxd2> fmxd2;
