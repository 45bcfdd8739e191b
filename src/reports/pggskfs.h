#pragma once

#include <QDialog>

namespace Ui {
class Tfmggskfs;
}

// "修改收款方式": the cashier who took a ticket chooses another payment style for it. Opened
// modally by the ticket query with the ticket's number, amount and current style.
class Tfmggskfs : public QDialog
{
    Q_OBJECT
public:
    Tfmggskfs(const QString &proofNo, const QString &money, const QString &payStyle, QWidget *parent = nullptr);
    ~Tfmggskfs() override;

private:
    void FormShow();
    void RzBitBtn1Click();

    Ui::Tfmggskfs *mUi;
};
