#pragma once

#include "app/pgspmb.h"

#include <QPointer>

class QLineEdit;
class QSpinBox;

// The slow-moving goods "库存商品积压查询": stock rows received at least N days ago that still
// hold stock, with what was received and what has gone since.
class Tfmkcjycx : public Tfmgspmb
{
    Q_OBJECT
public:
    explicit Tfmkcjycx(QWidget *parent = nullptr);
    ~Tfmkcjycx() override;

    QLineEdit *RzEdit3() const { return mSupplier; }
    QLineEdit *RzEdit4() const { return mSupplierName; }
    QSpinBox *RzNumericEdit1() const { return mDays; }

protected:
    void runQuery() override;

private:
    QLineEdit *mSupplier;
    QLineEdit *mSupplierName;
    QSpinBox *mDays;
    PickModes::Registration mSupplierMode;
};

extern QPointer<Tfmkcjycx> fmkcjycx;
