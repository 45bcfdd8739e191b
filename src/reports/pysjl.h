#pragma once

#include "reports/gsprecordform.h"

class QCheckBox;

// The acceptance register "药品（商品）验收记录": audited-or-not acceptances of domestic drugs, or
// with "非药品" of non-drug goods, by category and supplier.
class Tfmysjl : public GspRecordForm
{
    Q_OBJECT
public:
    explicit Tfmysjl(QWidget *parent = nullptr);
    ~Tfmysjl() override;

    QCheckBox *RzCheckBox1() const { return mNonDrugs; }
    QLineEdit *RzEdit3() const { return mSupplier; }
    QLineEdit *RzEdit4() const { return mSupplierName; }

protected:
    void runQuery() override;
    GspRecords::Filters filters() const override;

private:
    QCheckBox *mNonDrugs;
    QLineEdit *mSupplier;
    QLineEdit *mSupplierName;
    PickModes::Registration mSupplierMode;
};
