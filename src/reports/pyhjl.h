#pragma once

#include "reports/gsprecordform.h"

// The drug maintenance register "药品养护记录": the lines of the saved maintenance sheets.
class Tfmyhjl : public GspRecordForm
{
    Q_OBJECT
public:
    explicit Tfmyhjl(QWidget *parent = nullptr);
};
