/*
 * Sets up the shared purchase query for purchase returns: kind Returns, a heads amount column
 * titled 金额, and the plan line columns followed by 批号 and 有效期.
 */
#include "stock/pthdcx.h"

Tfmthdcx::Tfmthdcx(QWidget *parent)
    : PurchaseQueryWindow({QStringLiteral("fmthdcx"), QStringLiteral("退货单查询"), PurchaseQueries::Kind::Returns,
                           QStringLiteral("金额"),
                           planLineColumns() + QList<GridColumn>{{QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 80},
                                                {QStringLiteral("F_EndDate"), QStringLiteral("有效期"), 80}}},
                          parent)
{
}
