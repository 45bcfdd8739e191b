/*
 * Sets up the base register form for the imported-drug acceptance register.
 */
#include "reports/pjkgjjl.h"

Tfmjkgjjl::Tfmjkgjjl(QWidget *parent)
    : GspRecordForm(GspRecords::Register::ImportedAcceptances, QStringLiteral("fmjkgjjl"), QStringLiteral("进口药品购进记录"),
                    QStringLiteral("进口药品验收记录"), parent)
{
}
