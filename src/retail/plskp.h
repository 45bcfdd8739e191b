#pragma once

#include "app/xd.h"
#include "retail/core/counterticket.h"
#include "retail/core/ticketmodel.h"
#include "retail/core/ticketsave.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CounterLookup;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QStandardItemModel;
class QTableView;

namespace Ui {
class Tfmlskp;
}

// The retail counter (零售开票): one ticket at a time, its lines in a grid over a TicketModel,
// found by code, capped, spread over batches and totalled; F12 checks the ticket and hands it
// to the payment dialog, which saves it. A single-instance child window reached through
// `fmlskp`; the payment, the held tickets and the prescription transfer write into it through
// ticket() and the header controls.
//
// Grid rows are spoken of as on the old string grid: row 0 is the title row, the lines are rows
// 1.. (model row r is grid row r + 1).
class Tfmlskp : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmlskp(QWidget *parent = nullptr);
    ~Tfmlskp() override;

    // The pick list's statement for the modes "lskp" and "lshy".
    PickQuery PickSql;
    // Number of the last ticket the payment dialog saved; the current number after a
    // cancelled or failed payment; empty until the first checkout.
    QString LastSavedNo;
    // Grid row (1 = first line) and column at the last key or mouse press in the grid.
    int CurrentRow = 1;
    int CurrentCol = 1;
    // The goods last filled into a line: its per-sale limit and front stock. The caps and the
    // split use each line's own values (TicketModel), these only mirror the last lookup.
    double SaleLimit = 0;
    double FrontStockQty = 0;
    // The ticket's sums in fen as the header shows them: the line amounts (one dose), the
    // total (per dose x doses + doctor's fee + processing fee), the processing fee, and the cost of the goods
    // (quantity x batch purchase price, saved as F_zcb).
    qint64 PerDoseFen = 0;
    qint64 TotalFen = 0;
    qint64 ProcessingFeeFen = 0;
    qint64 ZcbFen = 0;

    TicketModel *ticket() const { return mTicket; }
    QTableView *lineGrid() const;
    QString ticketNo() const;  // RzLabel4
    QString totalText() const; // RzLEDDisplay1

    // The open ticket as the payment and the save take it.
    TicketDraft ticketDraft() const;
    // Places a ticket handed over (a recalled held ticket, a prescription) on the empty
    // counter: header, fees, doses and lines as they stand; the caret below the last line.
    void receiveTicket(const CounterTicket &ticket);
    // The same for a transferred prescription, which then locks the lines, the doses and
    // F10挂单 until the save.
    void receivePrescription(const CounterTicket &ticket);
    // Does a line on the counter show goods?
    bool holdsLine() const;

    // Sums the line amounts into 单价 (per dose) and sets the total to 单价 x 付数 + 诊费 + 加工费.
    void refreshTotal();

    // Buttons (the function keys in the line grid click them).
    void RzBitBtn1Click(); // F10挂单
    void RzBitBtn2Click(); // F11取单
    void RzBitBtn3Click(); // F12收款
    void RzBitBtn4Click(); // F9退出
    void RzButton1Click(); // 缺货登记
    void RzButton2Click(); // 处方划价&Z

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CounterGridDelegate;

    void FormShow();
    void loadLocations();
    void loadLists();
    void ensureTillParameters();

    void RzEdit3Enter();  // salesperson
    void RzEdit1Enter();  // member
    void RzComboBox1Exit(); // prescription source
    bool RzNumericEdit1Exit(); // doses
    void RzComboBox3Change(); // doctor
    void deleteLine(bool fromGrid);

    // Line grid.
    bool gridKey(QObject *from, QKeyEvent *key);
    void gridKeyUp(QKeyEvent *key);
    // A cell's text as the cashier typed or pasted it; a refused quantity leaves the cell as
    // it was and says why once the editor's event has been handled.
    void cellEdited(QLineEdit *editor, int row0, int col, const QString &text);
    QString quantityRefusal(const QString &text) const; // empty: the text may stand in 数量
    static QString NoReturnRightText();
    void tellLater(const QString &message, int row, int col);
    bool gridMousePress(QMouseEvent *mouse);
    void gridEnter();
    void goodsLookup();
    bool fillFromGoods(const CounterGoods &goods, bool fromPick);
    bool confirmQuantity();
    bool caretHeld();
    void setCaret(int row, int col);
    void commitEditor();
    QString editorOrCellText(int row0, int col) const;
    void showBatch(qint64 spid, const FrontStock &stock, qint64 currentStockId);
    void clearBatch();
    void batchDoubleClick(int batchRow);
    void setBatchQtyPane(double qty);
    qint64 doctorFeeFen() const; // RzNumericEdit2 as typed; 0 when it is not a number
    bool negativeStockBarred() const; // "minusStores" forbids stock below zero
    bool mayTypeMinus() const;

    void checkout();
    void holdTicket();
    void recallTicket();
    void resetAfterSave();

    Ui::Tfmlskp *mUi;
    TicketModel *mTicket;
    QStandardItemModel *mBatch;
    std::unique_ptr<CounterLookup> mLookup;
    QString mMinusStoresFlag;
    QPointer<QLineEdit> mEditor; // the open cell editor of the line grid
    qint64 mBatchGoods = 0;      // goods whose stock rows the batch grid shows
    QList<FrontStockRow> mBatchRows;
    PickModes::Registration mGoodsPick;
    PickModes::Registration mMemberPick;
};

extern QPointer<Tfmlskp> fmlskp;
