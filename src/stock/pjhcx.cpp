/*
 * Sets up the 计划单查询 window on the shared purchase query window: purchase plans summed by 计划金额,
 * shown with the plan line columns.
 */
#include "stock/pjhcx.h"

Tfmjhcx::Tfmjhcx(QWidget *parent)
    : PurchaseQueryWindow({QStringLiteral("fmjhcx"), QStringLiteral("计划单查询"), PurchaseQueries::Kind::Plans,
                           QStringLiteral("计划金额"),
                           planLineColumns()},
                          parent)
{
}
