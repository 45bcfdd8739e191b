#pragma once

#include "app/docsheetform.h"

#include <QPointer>

namespace Ui {
class Tfmcgjh;
}

// The purchase plan "采购计划": a document sheet of the goods a buyer means to order, with the
// supplier each last came from; approved by its audit.
class Tfmcgjh : public DocSheetForm
{
    Q_OBJECT
public:
    explicit Tfmcgjh(QWidget *parent = nullptr);
    ~Tfmcgjh() override;

protected:
    // The goods' current stock in RzStatusPane2.
    void goodsShown(int row) override;

private:
    Ui::Tfmcgjh *mUi;
};

extern QPointer<Tfmcgjh> fmcgjh;
