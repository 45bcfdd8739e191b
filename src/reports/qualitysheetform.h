#pragma once

#include "app/docsheetform.h"

#include <QList>

class QComboBox;

// What the quality record windows (near-expiry report, maintenance, display check) add to the
// document sheet: the storage location box filled from the locations, a sheet date that is
// always the day of entry, and the selection inputs that lock once lines are on the grid, so
// the stored head names what its lines were selected with.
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
    // The inputs a selection reads; open while entering until lines are on the grid.
    void setSelectionInputs(const QList<QWidget *> &inputs) { mInputs = inputs; }
    void lockSelection(bool locked);
    bool selectionLocked() const { return mLocked; }
    // The location as the head stores it (not trimmed) and as a selection uses it.
    QString locationText() const;

    void writableChanged(bool on) override;
    void stateChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *mLocation = nullptr;
    QList<QWidget *> mInputs;
    bool mLocked = false;
};
