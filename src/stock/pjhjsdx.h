#pragma once

#include "stock/settlementform.h"

#include <QPointer>

namespace Ui {
class Tfmjhjsdx;
}

// The consignment settlement "进货结算" (代销): goods on consignment paid by the quantity settled,
// at most at the purchase price; every line's quantity, price and write-off are typed.
class Tfmjhjsdx : public SettlementForm
{
    Q_OBJECT
public:
    explicit Tfmjhjsdx(QWidget *parent = nullptr);
    ~Tfmjhjsdx() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void goodsShown(int row) override;
    void headFilled(DocumentHead &head) const override;
    void headShown(const DocumentHead &head) override;

private:
    void capLine(int row);
    // The caps of Enter in 结算数量 and 冲账金额; true when the caret stays.
    bool enterCap(int row, int col);
    void typed(int row, int col);
    // 结算金额 := 结算数量 × 结算单价 ("0.00") and the write-off the same; false when a cell is no number.
    bool recompute(int row);
    void showTotals();

    Ui::Tfmjhjsdx *mUi;
};

extern QPointer<Tfmjhjsdx> fmjhjsdx;
