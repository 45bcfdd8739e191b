/*
 * Shows the purchase plan as a DocSheetForm of the purchase-plan kind, and puts the current stock
 * of a shown line's goods in the status pane.
 */
#include "stock/pcgjh.h"
#include "ui_pcgjh.h"

#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "document/purchaseplan.h"

QPointer<Tfmcgjh> fmcgjh;

Tfmcgjh::Tfmcgjh(QWidget *parent) : DocSheetForm(PurchasePlan::kind(), parent), mUi(new Ui::Tfmcgjh)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmcgjh"));
    attach();
}

Tfmcgjh::~Tfmcgjh()
{
    delete mUi;
}

void Tfmcgjh::goodsShown(int row)
{
    mUi->RzStatusPane2->setText(DocumentLookups::goodsStock(lines()->text(row, PurchasePlan::GoodsId)));
}
