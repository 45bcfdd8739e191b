#pragma once

#include "app/xd.h"

#include <QDialog>

namespace Ui {
class Tfmcx;
}

// The transfer of a herbal prescription to the counter (查询模块): member, doses, doctor and
// processing fee; 确定 checks the stock for all doses and puts the prescription on the counter,
// which it opens when it is closed.
class Tfmcx : public QDialog
{
    Q_OBJECT
public:
    // The prescription being transferred, as its window shows it.
    struct Prescription {
        QString number, source, patient;
    };
    explicit Tfmcx(const Prescription &prescription, QWidget *parent = nullptr);
    ~Tfmcx() override;

    PickQuery PickSql;

    void RzBitBtn1Click(); // 确定&O
    void RzBitBtn2Click(); // 取消&Q

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void memberLookup();
    void doctorChanged();

    Ui::Tfmcx *mUi;
    Prescription mPrescription;
    qint64 mDoctorFeeFen = 0;
    PickModes::Registration mPick;
};
