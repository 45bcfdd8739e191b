#pragma once

#include "app/docsheetform.h"

class QLabel;
class QLineEdit;

// What the two settlement windows share around the document sheet: the date pane, the
// supplier panes (挂账金额, 库存金额), the settlement's kind in f_jsfs, and 编辑 kept off for a
// settlement of the other window's kind (its lines mean other things there). The form names
// RzStatusPane2 (date), RzStatusPane3-5 and RzEdit2 as both windows do.
class SettlementForm : public DocSheetForm
{
    Q_OBJECT
public:
    SettlementForm(const DocumentKind &kind, int way, QWidget *parent = nullptr);

protected:
    // After setupUi: finds the panes and attaches the sheet.
    void attachSettlement();
    QLabel *datePane() const { return mDate; }
    QLabel *payablePane() const { return mSelected; }
    int shownWay() const { return mShownWay; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void headFilled(DocumentHead &head) const override;
    void headShown(const DocumentHead &head) override;
    void started() override;
    void stateChanged() override;
    void afterAudit(const QString &number) override;

private:
    void showSupplierPanes(const QString &supplierText);

    const int mWay;
    int mShownWay = 0; // f_jsfs of the settlement shown; 0 for none
    QLabel *mDate = nullptr, *mOwed = nullptr, *mStock = nullptr, *mSelected = nullptr;
    QLineEdit *mSupplierId = nullptr;
};
