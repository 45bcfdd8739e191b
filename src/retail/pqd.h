#pragma once

#include "retail/core/counterticket.h"

#include <QDialog>

class DataSet;

namespace Ui {
class Tfmqd;
}

// The recall dialog (取单): the held tickets above, the lines of the chosen one below. 确定
// takes the chosen ticket out of the held tickets; the counter then places recalled().
class Tfmqd : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmqd(QWidget *parent = nullptr);
    ~Tfmqd() override;

    DataSet *heads() const { return mHeads; }
    DataSet *lines() const { return mLines; }
    // The ticket 确定 took; valid once the dialog was accepted.
    const CounterTicket &recalled() const { return mRecalled; }

    void RzButton1Click(); // 确定
    void RzButton2Click(); // 取消

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openHeads();
    void showLines();
    QString currentNumber() const;

    Ui::Tfmqd *mUi;
    DataSet *mHeads;
    DataSet *mLines;
    CounterTicket mRecalled;
};
