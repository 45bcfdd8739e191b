#pragma once

#include "reports/gsprecordform.h"

// The prescription sales register "处方药销售登记": ticket lines of prescription drugs with the ticket's prescription fields.
class Tfmcfxs : public GspRecordForm
{
    Q_OBJECT
public:
    explicit Tfmcfxs(QWidget *parent = nullptr);
};
