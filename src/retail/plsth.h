#pragma once

#include "retail/core/retailreturn.h"

#include <QDialog>
#include <QList>

class DocumentLines;

namespace Ui {
class Tfmlsth;
}

// The sold ticket a return starts from, as the ticket query's current row shows it.
struct SoldTicketHead {
    QString proofNo;
    QString date;
    QString cardNo;
    QString staff;
    QString shift;
    QString money;
};

// The retail return "零售退货": the lines of a sold ticket with what is still returnable, a
// return quantity per line (column 11), and the save as a ticket of negative lines. Opened
// modally by the ticket query:
//   Tfmlsth ret(head, this);
//   Modal::exec(&ret);
class Tfmlsth : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmlsth(const SoldTicketHead &sold, QWidget *parent = nullptr);
    ~Tfmlsth() override;

    DocumentLines *lines() const { return mLines; }
    QString returnNo() const { return mReturnNo; }
    bool saved() const { return mSaved; }

    int CurrentRow = 1;
    int CurrentCol = 11;

private:
    void FormShow();
    void gridEnter(int row, int col);
    void quantityTyped(int row, int col);
    // The sold line of grid row `row` (1 = first), or nullptr for a row without one.
    const RetailReturn::SoldLine *soldLine(int row) const;
    void RzBitBtn1Click();

    Ui::Tfmlsth *mUi;
    DocumentLines *mLines;
    SoldTicketHead mSold;
    QList<RetailReturn::SoldLine> mSoldLines;
    QString mReturnNo;
    QString mDate;
    bool mSaved = false;
};
