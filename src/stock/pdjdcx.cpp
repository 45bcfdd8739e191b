/*
 * Sets up the 订价单查询 window on the shared purchase query window: price correction documents summed
 * by 金额, shown with the plan line columns plus batch number and expiry date.
 */
#include "stock/pdjdcx.h"

Tdjdcxfm::Tdjdcxfm(QWidget *parent)
    : PurchaseQueryWindow({QStringLiteral("djdcxfm"), QStringLiteral("订价单查询"), PurchaseQueries::Kind::Corrections,
                           QStringLiteral("金额"),
                           planLineColumns() + QList<GridColumn>{{QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 80},
                                                {QStringLiteral("F_EndDate"), QStringLiteral("有效期"), 80}}},
                          parent)
{
}
