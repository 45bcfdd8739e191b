#include "stock/pjhjsdx.h"
#include "ui_pjhjsdx.h"

#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/settlement.h"
#include "platform/core/money.h"
#include "platform/core/numberlimit.h"
#include "platform/prompt.h"
#include "stock/core/settlementaudit.h"

#include <QKeyEvent>
#include <QLineEdit>

QPointer<Tfmjhjsdx> fmjhjsdx;

using namespace ConsignmentSettlement;

namespace {

const QString kTitle = QStringLiteral("提示");

// A typed quantity or price.
bool numberIn(const DocumentLines &l, int row, int col, double *v)
{
    return NumberText::parse(l.text(row, col), v);
}

// Beyond the cap: above it, or below it when the cap is negative (a return's payable).
bool beyond(double value, double cap)
{
    return cap >= 0 ? value > cap + 1e-9 : value < cap - 1e-9;
}

// A typed quantity beyond its cap. Digits too many for any quantity are beyond every cap of
// their sign, so the cap speaks whatever the length instead of the line being left half-checked.
bool typedBeyond(const DocumentLines &l, int row, int col, double cap)
{
    double v = 0;
    if (numberIn(l, row, col, &v))
        return beyond(v, cap);
    const int side = NumberText::beyondLimit(l.text(row, col));
    return cap >= 0 ? side > 0 : side < 0;
}

qint64 sumFen(const DocumentLines &l, int col)
{
    qint64 sum = 0;
    for (int row = 1; row <= l.lineRows(); ++row) {
        qint64 fen = 0;
        if (Money::parseFen(l.text(row, col), &fen))
            sum += fen;
    }
    return sum;
}

} // namespace

Tfmjhjsdx::Tfmjhjsdx(QWidget *parent)
    : SettlementForm(ConsignmentSettlement::kind(), SettlementAudit::Consignment, parent), mUi(new Ui::Tfmjhjsdx)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmjhjsdx"));
    attachSettlement();
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                if (previous.isValid())
                    capLine(previous.row() + 1);
            });
    connect(grid(), &LineGrid::cellTyped, this, &Tfmjhjsdx::typed);
    // A line removed with F5 takes its write-off out of 冲账总额 too.
    connect(lines(), &DocumentLines::totalChanged, this, &Tfmjhjsdx::showTotals);
}

Tfmjhjsdx::~Tfmjhjsdx()
{
    delete mUi;
}

void Tfmjhjsdx::goodsShown(int)
{
    // After a pick: what the lines picked so far settle.
    mUi->RzStatusPane5->setText(Money::text(sumFen(*lines(), Settled)));
}

void Tfmjhjsdx::headFilled(DocumentHead &head) const
{
    SettlementForm::headFilled(head);
    head.extra.insert(QStringLiteral("f_czje"), Money::fromFen(sumFen(*lines(), WrittenOff)));
}

void Tfmjhjsdx::headShown(const DocumentHead &head)
{
    SettlementForm::headShown(head);
    const QVariant writtenOff = head.extra.value(QStringLiteral("f_czje"));
    mUi->RzStatusPane6->setText(writtenOff.isNull() ? QString() : DocumentLines::numberText(writtenOff.toDouble()));
}

void Tfmjhjsdx::showTotals()
{
    mUi->RzStatusPane1->setText(Money::plainText(sumFen(*lines(), Settled)));
    mUi->RzStatusPane6->setText(Money::plainText(sumFen(*lines(), WrittenOff)));
}

bool Tfmjhjsdx::recompute(int row)
{
    DocumentLines *l = lines();
    double qty = 0, price = 0;
    const QString q = l->text(row, Qty).trimmed();
    const bool qtyTyped = !q.isEmpty() && q != QLatin1String("-");
    // Both amounts go to 0 together: a write-off left from the figures before would be booked
    // against an amount that no longer stands.
    if (qtyTyped && NumberText::beyondLimit(q) != 0) {
        // Too many digits: the cap comes on Enter or on leaving the line, no message per key.
        l->setText(row, Settled, QStringLiteral("0"));
        l->setText(row, WrittenOff, QStringLiteral("0"));
        showTotals();
        return false;
    }
    if (!numberIn(*l, row, SettlePrice, &price) || (qtyTyped && !numberIn(*l, row, Qty, &qty))
        || !Money::fits(qty * price)) {
        Prompt::warning(QStringLiteral("输入格式错误"), kTitle, this);
        l->setText(row, Settled, QStringLiteral("0"));
        l->setText(row, WrittenOff, QStringLiteral("0"));
        showTotals();
        return false;
    }
    const QString amount = Money::text(Money::lineFen(qty, price));
    l->setText(row, Settled, amount);
    l->setText(row, WrittenOff, amount);
    showTotals();
    return true;
}

void Tfmjhjsdx::typed(int row, int col)
{
    DocumentLines *l = lines();
    if (l->text(row, GoodsId).trimmed().isEmpty())
        return;
    if (col == WrittenOff) {
        showTotals();
        return;
    }
    if ((col == Qty || col == SettlePrice) && l->text(row, SettlePrice).trimmed() != QLatin1String("-"))
        recompute(row);
}

bool Tfmjhjsdx::eventFilter(QObject *watched, QEvent *event)
{
    // Enter's own caps come before the caret moves, so the move's caps do not speak first.
    if (watched == grid() && event->type() == QEvent::KeyPress && !supplierEdit()->text().trimmed().isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && enterCap(grid()->row(), grid()->col()))
            return true;
    }
    return SettlementForm::eventFilter(watched, event);
}

bool Tfmjhjsdx::enterCap(int row, int col)
{
    DocumentLines *l = lines();
    if (l->text(row, GoodsId).trimmed().isEmpty())
        return false;
    double qty = 0, payable = 0, price = 0, writtenOff = 0;
    if (col == Qty && numberIn(*l, row, PayableQty, &payable) && typedBeyond(*l, row, Qty, payable)) {
        Prompt::warning(QStringLiteral("结算数量不能大于应应付数量"), kTitle, this);
        l->setText(row, Qty, l->text(row, PayableQty));
        recompute(row);
        // Back on the cut quantity as on a cell newly reached: the next key types it anew.
        grid()->setCell(row, SettlePrice);
        grid()->setCell(row, Qty);
        return true;
    }
    if (col == WrittenOff && numberIn(*l, row, WrittenOff, &writtenOff) && numberIn(*l, row, Qty, &qty)
        && numberIn(*l, row, SettlePrice, &price)) {
        const qint64 cap = Money::lineFen(qty, price);
        if (beyond(double(Money::toFen(writtenOff)), double(cap))) {
            Prompt::warning(QStringLiteral("冲账金额不能大于应收金额"), kTitle, this);
            l->setText(row, WrittenOff, Money::plainText(cap));
            showTotals();
        }
    }
    return false;
}

void Tfmjhjsdx::capLine(int row)
{
    DocumentLines *l = lines();
    if (row < 1 || l->text(row, Name).trimmed().isEmpty())
        return;
    double payable = 0, settlePrice = 0, price = 0, writtenOff = 0;
    const bool havePayable = numberIn(*l, row, PayableQty, &payable);
    const bool havePrice = numberIn(*l, row, Price, &price);
    bool capped = false;
    if (havePayable && typedBeyond(*l, row, Qty, payable)) {
        Prompt::warning(QStringLiteral("结算数量不能大于应付数量"), kTitle, this);
        l->setText(row, Qty, l->text(row, PayableQty));
        capped = true;
    }
    if (havePrice && numberIn(*l, row, SettlePrice, &settlePrice) && settlePrice > price + 1e-9) {
        Prompt::warning(QStringLiteral("结算单加不能大于进货单价"), kTitle, this);
        l->setText(row, SettlePrice, l->text(row, Price));
        capped = true;
    }
    // A cut quantity or price takes the amounts with it, or the line would be paid at what was cut.
    if (capped)
        recompute(row);
    if (havePayable && havePrice && numberIn(*l, row, WrittenOff, &writtenOff)) {
        const qint64 cap = Money::lineFen(payable, price);
        if (beyond(double(Money::toFen(writtenOff)), double(cap))) {
            Prompt::warning(QStringLiteral("冲账金额不能大于应付金额"), kTitle, this);
            l->setText(row, WrittenOff, Money::plainText(cap));
            showTotals();
        }
    }
}
