#pragma once

#include <QDialog>

namespace Ui {
class Tfmjfsz;
}

// One member point factor for every goods that earns points (会员积分系数设置); admin only.
class Tfmjfsz : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmjfsz(QWidget *parent = nullptr);
    ~Tfmjfsz() override;

private:
    void RzBitBtn1Click(); // 执行

    Ui::Tfmjfsz *mUi;
};
