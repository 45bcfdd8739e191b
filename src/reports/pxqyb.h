#pragma once

#include "reports/qualitysheetform.h"

#include <QPointer>

namespace Ui {
class Tfmxqyb;
}

// The near-expiry report "效期月报": the drug stock rows of a location expiring within N days,
// kept as a numbered sheet.
class Tfmxqyb : public QualitySheetForm
{
    Q_OBJECT
public:
    explicit Tfmxqyb(QWidget *parent = nullptr);
    ~Tfmxqyb() override;

    // Enter in RzEdit1: lists the rows due.
    void select();

private:
    Ui::Tfmxqyb *mUi;
};

extern QPointer<Tfmxqyb> fmxqyb;
