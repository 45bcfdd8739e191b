#pragma once

#include <QDialog>

namespace Ui {
class Tfmhyxfmx;
}

class DataSet;

// A member's consumption (会员消费明细): every line of the retail tickets of one card, by
// ticket date.
class Tfmhyxfmx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmhyxfmx(const QString &cardNo, QWidget *parent = nullptr);
    ~Tfmhyxfmx() override;

    DataSet *ADOQuery1() const { return mRows; }

private:
    Ui::Tfmhyxfmx *mUi;
    DataSet *mRows;
};
