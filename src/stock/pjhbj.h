#pragma once

#include "app/docsheetform.h"

#include <QPointer>

namespace Ui {
class Tfmjhbj;
}

// The purchase price correction "进货订价估正": a different price for part of an accepted
// quantity, booked as owed to (or by) the supplier.
class Tfmjhbj : public DocSheetForm
{
    Q_OBJECT
public:
    explicit Tfmjhbj(QWidget *parent = nullptr);
    ~Tfmjhbj() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void capQuantity(int row);
    void checkDifference(int row, int col);

    Ui::Tfmjhbj *mUi;
};

extern QPointer<Tfmjhbj> fmjhbj;
