#pragma once

#include "reports/qualitysheetform.h"

#include <QPointer>

namespace Ui {
class Tfmspyh;
}

// Drug maintenance "药品养护": the due stock rows of a location are picked, their quality state
// and handling advice noted, and the save stamps each maintained stock row with the sheet date.
class Tfmspyh : public QualitySheetForm
{
    Q_OBJECT
public:
    explicit Tfmspyh(QWidget *parent = nullptr);
    ~Tfmspyh() override;

    // Enter in column 1 of `row`: the due stock rows matching its text, in the pick list.
    void stockLookup(int row);

private:
    void entryStarted() override;

    Ui::Tfmspyh *mUi;
    PickModes::Registration mPickMode;
};

extern QPointer<Tfmspyh> fmspyh;
