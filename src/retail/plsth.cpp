/*
 * The retail return dialog shows a saved sale's header and lines, lets the cashier type a return
 * quantity on each line, and saves the return. The constructor wires the grid's signals to
 * gridEnter, quantityTyped and a press handler, then FormShow fills the panes, draws the return
 * number and loads the sold lines into grid rows 1.. in order. soldLine ties grid row r to
 * mSoldLines[r - 1], and each check compares a typed quantity with that line's returnable().
 * RzBitBtn1Click checks every line again, builds a RetailReturn::Draft, saves it and prints the
 * receipt.
 */
#include "retail/plsth.h"
#include "ui_plsth.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "document/documentkind.h"
#include "document/documentlines.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "retail/core/counterstore.h"
#include "retail/receipt.h"

namespace {

// Indexes into returnKind's columns, where column 0 is the hidden line number, so each value is
// that column's position in the list built below (Qty = 11 is 退货数量).
enum Col {
    GoodsId = 1,
    Name = 2,
    Location = 6,
    Batch = 7,
    Returnable = 8,
    Price = 9,
    SoldMoney = 10,
    Qty = 11,
    Amount = 12,
    StockId = 13,
    Expiry = 14,
    Supplier = 15,
    Salesperson = 16,
};

// The return's grid: only the return quantity takes keys; its amount is quantity x price.
const DocumentKind &returnKind()
{
    // Built once, on the first call, and shared by every dialog opened afterwards.
    static const DocumentKind k = [] {
        DocumentKind k;
        k.name = QStringLiteral("零售退货");
        // Every column starts read-only; only the return quantity is switched back to editable
        // below.
        auto ro = [](const char16_t *title, int width, CellType type = CellType::Text) {
            LineColumn c;
            c.title = QString::fromUtf16(title);
            c.width = width;
            c.type = type;
            c.readOnly = true;
            return c;
        };
        // The line number and the supplier are kept as hidden cells so the rows still carry them.
        LineColumn lineNo = ro(u"", 0);
        lineNo.hidden = true;
        LineColumn qty = ro(u"退货数量", 60, CellType::Number);
        qty.readOnly = false;
        qty.keys = KeyRule::Decimal;
        qty.entry = true;
        LineColumn supplier = ro(u"", 0);
        supplier.hidden = true;
        k.columns = {lineNo,
                     ro(u"编号", 50),
                     ro(u"商品名称", 80),
                     ro(u"规格", 70),
                     ro(u"产地", 60),
                     ro(u"单位", 30),
                     ro(u"库区", 40),
                     ro(u"生产批号", 60),
                     ro(u"零售数量", 50, CellType::Number),
                     ro(u"单价", 70, CellType::Money),
                     ro(u"金额", 75, CellType::Money),
                     qty,
                     ro(u"退货金额", 70, CellType::Money),
                     ro(u"库存ID", 30),
                     ro(u"有效期", 60),
                     supplier,
                     ro(u"销售员", 70)};
        // The quantity, price and amount columns name the cells that recomputeAmount works from,
        // e.g. 2 in 退货数量 at 12.50 in 单价 gives 25.00 in 退货金额.
        k.initialRows = 12;
        k.wrapColumn = 15;
        k.qtyColumn = Qty;
        k.priceColumn = Price;
        k.afterPriceColumn = SoldMoney;
        k.amountColumn = Amount;
        k.requiredColumns = {GoodsId, Name};
        return k;
    }();
    return k;
}

} // namespace

// mLines is parented to the dialog, so it goes with it; only mUi is deleted by hand.
Tfmlsth::Tfmlsth(const SoldTicketHead &sold, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmlsth), mLines(new DocumentLines(returnKind(), this)), mSold(sold)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmlsth"));
    mUi->RzStringGrid1->setLines(mLines);
    connect(mUi->RzStringGrid1, &LineGrid::enterPressed, this, &Tfmlsth::gridEnter);
    connect(mUi->RzStringGrid1, &LineGrid::cellTyped, this, &Tfmlsth::quantityTyped);
    // A mouse press only records the cell; nothing is checked until Enter or a typed change.
    connect(mUi->RzStringGrid1, &LineGrid::cellPressed, this, [this](int row, int col) {
        CurrentRow = row;
        CurrentCol = col;
    });
    connect(mLines, &DocumentLines::totalChanged, this,
            [this](qint64 fen) { mUi->RzLabel12->setText(Money::plainText(fen)); });
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmlsth::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // FormShow runs in the constructor, so the lines are loaded before the dialog is shown.
    FormShow();
}

Tfmlsth::~Tfmlsth()
{
    delete mUi;
}

void Tfmlsth::FormShow()
{
    mUi->RzStatusPane1->setText(mSold.date);
    mUi->RzStatusPane2->setText(mSold.cardNo);
    mUi->RzStatusPane3->setText(mSold.staff);
    mUi->RzStatusPane4->setText(mSold.shift);
    mUi->RzStatusPane5->setText(mSold.money);
    mUi->RzStatusPane6->setText(mSold.proofNo);
    // The date and return number are taken once at opening and reused unchanged by the save.
    mDate = ServerDateText();
    mUi->RzStatusPane7->setText(mDate);
    mReturnNo = NextDocumentNumber(QStringLiteral("LSProof"));
    mUi->RzLabel3->setText(mReturnNo);

    QStringList styles;
    reportIfFailed(CounterStore::payStyles(&styles), QStringLiteral("读取收款方式失败"), this);
    mUi->RzComboBox1->addItems(styles);

    // A failed read is reported and the dialog still opens, with whatever lines were read.
    reportIfFailed(RetailReturn::readLines(mSold.proofNo, &mSoldLines), QStringLiteral("读取零售单失败"), this);
    // Row r holds mSoldLines[r - 1]; soldLine depends on this one-to-one order.
    mLines->ensureRows(int(mSoldLines.size()));
    for (int i = 0; i < mSoldLines.size(); ++i) {
        const RetailReturn::SoldLine &l = mSoldLines[i];
        const int r = i + 1;
        // The cells follow the Col order; the return quantity and amount start at "0", and a
        // supplier id of 0 leaves its cell empty.
        const QStringList cells{QString::number(r),
                                QString::number(l.goodsId),
                                l.name,
                                l.spec,
                                l.origin,
                                l.unit,
                                l.location,
                                l.batch,
                                // What is still returnable, so the checks and the screen agree.
                                Money::numberText(l.returnable()),
                                Money::numberText(l.price),
                                Money::numberText(l.money),
                                QStringLiteral("0"),
                                QStringLiteral("0"),
                                QString::number(l.stockId),
                                l.expiry,
                                l.supplierId ? QString::number(l.supplierId) : QString(),
                                l.salesperson};
        for (int c = 0; c < cells.size(); ++c)
            mLines->setText(r, c, cells[c]);
    }
    mUi->RzStringGrid1->setFocus();
    mUi->RzStringGrid1->setCell(1, Qty);
}

// Null for the title row 0, for rows past the sold lines (the grid starts with 12 rows), and for a
// row whose goods id is blank.
const RetailReturn::SoldLine *Tfmlsth::soldLine(int row) const
{
    if (row < 1 || row > mSoldLines.size() || mLines->text(row, GoodsId).trimmed().isEmpty())
        return nullptr;
    return &mSoldLines[row - 1];
}

// Enter in the quantity column refuses more than is returnable and keeps the caret there:
// returnable 3, typed 5, prompts and stays. Any other quantity, text that is not a number
// included, moves down to the next row.
void Tfmlsth::gridEnter(int row, int col)
{
    CurrentRow = row;
    CurrentCol = col;
    if (col != Qty)
        return;
    double qty = 0;
    const RetailReturn::SoldLine *line = soldLine(row);
    if (line && Money::toNumber(mLines->text(row, Qty), &qty) && qty > line->returnable()) {
        Prompt::info(QStringLiteral("退货数量不能大于销售数量"), QStringLiteral("提示"), this);
        mUi->RzStringGrid1->setCell(row, Qty);
        return;
    }
    mUi->RzStringGrid1->setCell(row + 1, Qty);
}

// Unlike Enter, this reacts to each typed change of the quantity on a row that has a sold line.
void Tfmlsth::quantityTyped(int row, int col)
{
    CurrentRow = row;
    CurrentCol = col;
    if (col != Qty || !soldLine(row))
        return;
    const QString text = mLines->text(row, Qty).trimmed();
    if (text.isEmpty()) {
        // A quantity taken back entirely returns nothing; its old amount must not stay counted.
        mLines->setText(row, Amount, QStringLiteral("0"));
        // This branch skips recomputeAmount, so the total is announced here.
        emit mLines->totalChanged(mLines->totalFen());
        return;
    }
    double qty = 0;
    // Text that is not a number is replaced by 1 and its amount recomputed, e.g. "abc" at 12.50
    // becomes 1 and 12.50.
    if (!Money::toNumber(text, &qty)) {
        Prompt::info(QStringLiteral("输入格式错误"), QStringLiteral("提示"), this);
        mLines->setText(row, Qty, QStringLiteral("1"));
    }
    mLines->recomputeAmount(row);
}

// Lines with no sold line or no name are skipped; an empty quantity counts as 0 and still goes
// into the draft. A quantity that is not a number, negative or above returnable() stops the save
// with the caret on that row.
void Tfmlsth::RzBitBtn1Click()
{
    RetailReturn::Draft draft;
    for (int r = 1; r <= mLines->lineRows(); ++r) {
        const RetailReturn::SoldLine *line = soldLine(r);
        if (!line || mLines->text(r, Name).trimmed().isEmpty())
            continue;
        double qty = 0;
        const QString text = mLines->text(r, Qty).trimmed();
        if (!text.isEmpty() && !Money::toNumber(text, &qty)) {
            Prompt::info(QStringLiteral("输入格式错误"), QStringLiteral("提示"), this);
            mUi->RzStringGrid1->setCell(r, Qty);
            return;
        }
        if (qty > line->returnable() || qty < 0) {
            Prompt::info(RetailReturn::overReturnedText(r), QStringLiteral("提示"), this);
            mUi->RzStringGrid1->setCell(r, Qty);
            return;
        }
        draft.lines << RetailReturn::ReturnLine{r, line->index, qty};
    }
    // Asked only once every line has passed, so a refusal above never reaches the question.
    if (!Prompt::ask(QStringLiteral("确认保存退货单吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;

    // Disabled while saving so a second click cannot save the return twice; every failure enables
    // it again.
    mUi->RzBitBtn1->setEnabled(false);
    draft.returnNo = mReturnNo;
    draft.soldProofNo = mSold.proofNo;
    draft.date = mDate;
    draft.payStyle = mUi->RzComboBox1->currentText().trimmed();
    draft.operatorName = Session::current().user.trimmed();
    const RetailReturn::Result r = RetailReturn::save(draft);
    if (!r.ok) {
        mUi->RzBitBtn1->setEnabled(true);
        // A positive overReturnedRow names the grid row whose quantity no longer fits.
        if (r.overReturnedRow > 0) {
            // Another till took these units back meanwhile.
            Prompt::info(RetailReturn::overReturnedText(r.overReturnedRow), QStringLiteral("提示"), this);
            mUi->RzStringGrid1->setCell(r.overReturnedRow, Qty);
            return;
        }
        reportIfFailed(DbResult::failure(r.message), RetailReturn::saveFailedText(), this);
        return;
    }
    // The receipt is printed only after a successful save, before the dialog closes.
    mSaved = true;
    PrintRetailReceipt(this, mReturnNo);
    accept();
}
