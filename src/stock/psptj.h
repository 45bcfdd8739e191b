#pragma once

#include "app/docsheetform.h"

#include <QPointer>

namespace Ui {
class Tfmsptj;
}

// The price adjustment "商品调价": new retail and member prices for picked goods, saved as a
// numbered sheet that records the prices they replaced. Shown modally.
class Tfmsptj : public DocSheetForm
{
    Q_OBJECT
public:
    explicit Tfmsptj(QWidget *parent = nullptr);
    ~Tfmsptj() override;

protected:
    // The adjuster in "调价人：": the user of a new sheet, the stored operator of a saved one.
    void headShown(const DocumentHead &head) override;

private:
    Ui::Tfmsptj *mUi;
};

extern QPointer<Tfmsptj> fmsptj;
