#pragma once

#include <QDialog>

#include <functional>

namespace Ui {
class TConfigForm;
}

// The configuration dialog shown when boot.ini is missing or the database cannot be reached.
// Whichever way it is left, the program ends afterwards.
class TConfigForm : public QDialog
{
    Q_OBJECT
public:
    enum Outcome { Closed, Written, NoLocalServer };

    // reason: why the last connection failed (empty when boot.ini was missing).
    explicit TConfigForm(const QString &reason, QWidget *parent = nullptr);
    ~TConfigForm() override;

    Outcome outcome() const { return mOutcome; }

    // Seams for tests: this computer's name, and whether a database server is installed here.
    static std::function<QString()> computerName;
    static std::function<bool()> serverInstalledHere;

private:
    void FormShow();
    void SpeedButton1Click();

    Ui::TConfigForm *mUi;
    Outcome mOutcome = Closed;
};
