#pragma once

#include "app/core/pickquery.h"

#include <QDialog>

class DataSet;
class HiddenSelectBox;

namespace Ui {
class Tfmlsdcx;
}

// "零售单查询": the retail tickets of a period with the lines of the current one; reprints a
// ticket, opens the return of its goods and lets the cashier who took it change its payment
// style. The lines and the three buttons follow the current ticket on every row change.
class Tfmlsdcx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmlsdcx(QWidget *parent = nullptr);
    ~Tfmlsdcx() override;

    DataSet *tickets() const { return mTickets; }
    DataSet *lines() const { return mLines; }
    HiddenSelectBox *selectBox() const { return mSelect; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RzBitBtn2Click();
    void RzEdit1Enter();
    void RzBitBtn1Click();
    void RzBitBtn3Click();
    void RzButton1Click();
    // Opens the ticket list; the current row goes to the ticket `keep` when listed, else to
    // the first.
    void openTickets(const QString &keep = QString());
    // The lines and the buttons of the current ticket.
    void followCurrent();
    int currentRow() const;
    // The row of ticket `number` (any letter case), reading on through rows not read yet; -1: none.
    int rowOf(const QString &number) const;
    QString currentValue(const char *field) const;
    void moveTo(int row);

    Ui::Tfmlsdcx *mUi;
    DataSet *mTickets;
    DataSet *mLines;
    HiddenSelectBox *mSelect;
    PickQuery mQuery;      // the ticket list's statement of the last 查询
    bool mAllLines = false; // that query listed every line, flagged ones included
    QString mStart, mEnd;  // its dates, for 定位
};
