#pragma once

#include "app/docsheetform.h"

#include <QList>
#include <QPair>

class QComboBox;
class QDateEdit;
class QLineEdit;

// What the quality record windows (near-expiry report, maintenance, display check) add to the
// document sheet: the storage location box filled from the locations, a sheet date that is
// always the day of entry, and the selection inputs, open while a sheet is entered: a
// selection run again replaces the lines, so the stored head names what they were selected with.
class QualitySheetForm : public DocSheetForm
{
    Q_OBJECT
public:
    using DocSheetForm::DocSheetForm;

    // Enter in the location box: on to the box named by setAfterLocation().
    virtual void locationEntered();

protected:
    // Call after setupUi, before attach(): finds ComboBox2 and fills it.
    void setUpLocations();
    // Where Enter in the location box moves the focus.
    void setAfterLocation(QWidget *next) { mAfterLocation = next; }
    // A head field kept in a box of the form: shown after a load, written before a save. A
    // date field is yyyy-MM-dd text; a stored text that is no date leaves the box as it is.
    void keepInHead(const QString &field, QLineEdit *box);
    void keepInHead(const QString &field, QDateEdit *box);
    QComboBox *location() const { return mLocation; }
    // The inputs a selection reads; open from 新增 to the save.
    void setSelectionInputs(const QList<QWidget *> &inputs) { mInputs = inputs; }
    // The location as the head stores it (not trimmed) and as a selection uses it.
    QString locationText() const;

    // The location and the kept fields; a form with more calls these first.
    void headShown(const DocumentHead &head) override;
    void headFilled(DocumentHead &head) const override;
    // 新增 and 编辑 start at the location box.
    void entryStarted() override;
    void writableChanged(bool on) override;
    void stateChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *mLocation = nullptr;
    QWidget *mAfterLocation = nullptr;
    QList<QPair<QString, QLineEdit *>> mKeptTexts;
    QList<QPair<QString, QDateEdit *>> mKeptDates;
    QList<QWidget *> mInputs;
};
