#pragma once

#include "app/docsheetform.h"

#include <QList>

class QComboBox;

// What the quality record windows (near-expiry report, maintenance, display check) add to the
// document sheet: the storage location box filled from the locations, a sheet date that is
// always the day of entry, and the selection inputs, open while a sheet is entered: a
// selection run again replaces the lines, so the stored head names what they were selected with.
class QualitySheetForm : public DocSheetForm
{
    Q_OBJECT
public:
    using DocSheetForm::DocSheetForm;

    // Enter in the location box.
    virtual void locationEntered() {}

protected:
    // Call after setupUi, before attach(): finds ComboBox2 and fills it.
    void setUpLocations();
    QComboBox *location() const { return mLocation; }
    // The inputs a selection reads; open from 新增 to the save.
    void setSelectionInputs(const QList<QWidget *> &inputs) { mInputs = inputs; }
    // The location as the head stores it (not trimmed) and as a selection uses it.
    QString locationText() const;

    void writableChanged(bool on) override;
    void stateChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *mLocation = nullptr;
    QList<QWidget *> mInputs;
};
