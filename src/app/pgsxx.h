#pragma once

#include <QDialog>

class QLineEdit;

namespace Ui {
class Tfmgsxx;
}

// Company information: the one row of table Organize.
class Tfmgsxx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmgsxx(QWidget *parent = nullptr);
    ~Tfmgsxx() override;

    // The name a new Organize row starts with.
    static const QString DefaultCompanyName;

    // Edits left with "&C 退出" stay pending for the rest of the run and come back when the
    // window opens again; tests start from a fresh run.
    static void forgetPendingEdits();

private:
    bool FormShow();
    void RzBitBtn1Click();
    void keepEdits();

    Ui::Tfmgsxx *mUi;
    QList<QLineEdit *> mEdits;
};
