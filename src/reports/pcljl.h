#pragma once

#include "reports/gsprecordform.h"

// The split-drug register "药品拆零记录表": every pack split into retail units.
class Tfmcljl : public GspRecordForm
{
    Q_OBJECT
public:
    explicit Tfmcljl(QWidget *parent = nullptr);
};
