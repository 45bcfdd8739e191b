#include "stock/psptj.h"
#include "ui_psptj.h"

#include "document/priceadjustmentsheet.h"

QPointer<Tfmsptj> fmsptj;

Tfmsptj::Tfmsptj(QWidget *parent) : DocSheetForm(PriceAdjustmentSheet::kind(), parent), mUi(new Ui::Tfmsptj)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmsptj"));
    fmsptj = this;
    attach();
}

Tfmsptj::~Tfmsptj()
{
    delete mUi;
}

void Tfmsptj::headShown(const DocumentHead &head)
{
    mUi->RzStatusPane1->setText(head.operatorName);
    // The sheet's date is the day it is entered; it is never typed.
    mUi->RzDateTimePicker1->setEnabled(false);
}
