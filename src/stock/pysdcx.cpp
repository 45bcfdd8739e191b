/*
 * Sets up the shared purchase query for goods acceptances: kind Acceptances, a heads amount column
 * titled 金额, and the plan line columns followed by 批号, 有效期, 质量状况 and 验收结论.
 */
#include "stock/pysdcx.h"

Tfmysdcx::Tfmysdcx(QWidget *parent)
    : PurchaseQueryWindow({QStringLiteral("fmysdcx"), QStringLiteral("验收单查询"), PurchaseQueries::Kind::Acceptances,
                           QStringLiteral("金额"),
                           planLineColumns() + QList<GridColumn>{{QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 80},
                                                {QStringLiteral("F_EndDate"), QStringLiteral("有效期"), 80},
                                                {QStringLiteral("F_Clast"), QStringLiteral("质量状况"), 80},
                                                {QStringLiteral("F_Dlast"), QStringLiteral("验收结论"), 80}}},
                          parent)
{
}
