#pragma once

#include "reports/qualitysheetform.h"

#include <QPointer>

namespace Ui {
class Tfmclyp;
}

// The display-drug quality check "药品质量检查": the drugs on display at a location (optionally
// one shelf), with appearance, quality problem, handling and result per line.
class Tfmclyp : public QualitySheetForm
{
    Q_OBJECT
public:
    explicit Tfmclyp(QWidget *parent = nullptr);
    ~Tfmclyp() override;

    // Enter in ComboBox2: the location's (shelf's) drug stock rows.
    void select();
    void locationEntered() override { select(); }

protected:
    void headShown(const DocumentHead &head) override;
    void headFilled(DocumentHead &head) const override;
    void entryStarted() override;

private:
    // The variety count is that of the lines the sheet keeps.
    QString varieties() const;

    Ui::Tfmclyp *mUi;
};

extern QPointer<Tfmclyp> fmclyp;
