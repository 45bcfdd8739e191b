#pragma once

#include "reports/gsprecordform.h"

// The drug purchase register "药品购进记录": the lines of the purchase plans, whatever their
// state, with the category filter.
class Tfmgjjl : public GspRecordForm
{
    Q_OBJECT
public:
    explicit Tfmgjjl(QWidget *parent = nullptr);
};
