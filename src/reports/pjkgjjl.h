#pragma once

#include "reports/gsprecordform.h"

// The imported-drug acceptance register "进口药品验收记录": audited-or-not acceptances of drugs with a registration number.
class Tfmjkgjjl : public GspRecordForm
{
    Q_OBJECT
public:
    explicit Tfmjkgjjl(QWidget *parent = nullptr);
};
