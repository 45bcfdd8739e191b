/*
 * Sets up the base register form for the split-drug register.
 */
#include "reports/pcljl.h"

Tfmcljl::Tfmcljl(QWidget *parent)
    : GspRecordForm(GspRecords::Register::Splits, QStringLiteral("fmcljl"), QStringLiteral("药品拆零记录"),
                    QStringLiteral("药品拆零记录表"), parent)
{
}
