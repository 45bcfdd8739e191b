#pragma once

#include "app/pgspmb.h"

class QLineEdit;

// "商品进销存汇总": per goods the purchases, purchase returns and sales of a date range and the
// stock as it stood on the end date, for one goods and one supplier or all; a double-click on
// a row lists the documents behind it.
class Tfmspjxc : public Tfmgspmb
{
    Q_OBJECT
public:
    explicit Tfmspjxc(QWidget *parent = nullptr);
    ~Tfmspjxc() override;

protected:
    void runQuery() override;
    void showEvent(QShowEvent *event) override;

private:
    void supplierLookup();
    void rowDoubleClicked();

    QLineEdit *mSupplier;
    QLineEdit *mSupplierName;
    PickModes::Registration mSupplierMode;
    bool mCentred = false;
};
