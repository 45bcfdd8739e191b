#pragma once

#include <QDialog>

namespace Ui {
class TFMChgPwd;
}

// Password change of the user logged in.
class TFMChgPwd : public QDialog
{
    Q_OBJECT
public:
    explicit TFMChgPwd(QWidget *parent = nullptr);
    ~TFMChgPwd() override;

private:
    void BitBtn1Click();

    Ui::TFMChgPwd *mUi;
};
