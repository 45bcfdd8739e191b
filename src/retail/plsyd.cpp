/*
 * Runs the reservation window: 新单 draws a number from the key LSyd and turns 保存 on, and Enter
 * walks from the card number through arrival date and remark into the line grid. The grid's Enter
 * goes to the goods lookup, which fills a line with the member price flag set whenever the card
 * field is not empty. 保存 checks the lines, writes a Draft built from the form, prints the slip and
 * clears everything, leaving 保存 off until the next 新单. The goods lookup and the member lookup both
 * show their pick list through PickSql, so whichever set it last decides what the list shows.
 */
#include "retail/plsyd.h"
#include "ui_plsyd.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/linegoodslookup.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "platform/core/connection.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "refdata/core/membersearch.h"
#include "retail/core/reservation.h"
#include "retail/reservationslip.h"

#include <QKeyEvent>

// Guarded pointer to the open window; QPointer turns null once the widget is destroyed.
QPointer<Tfmlsyd> fmlsyd;

using namespace Reservation;

namespace {

// True only for a key press of Return or the keypad's Enter; every other event type gives false.
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

const QString kCaption = QStringLiteral("提示");

} // namespace

// Everything is wired before any number exists, and the window opens with 保存 off, so nothing can
// be stored until RzBitBtn3Click has drawn a number.
Tfmlsyd::Tfmlsyd(QWidget *parent)
    : QWidget(parent), mUi(new Ui::Tfmlsyd), mLines(new DocumentLines(Reservation::kind(), this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmlsyd"));
    reopenSharedConnectionIfDropped();

    mGrid = mUi->RzStringGrid1;
    mGrid->setLines(mLines);
    connect(mGrid, &LineGrid::enterPressed, this, &Tfmlsyd::gridEnter);
    connect(mGrid, &LineGrid::cellTyped, this, &Tfmlsyd::gridTyped);
    connect(mGrid, &LineGrid::deleteLineRequested, this, &Tfmlsyd::gridDeleteLine);
    for (QWidget *w : {static_cast<QWidget *>(mUi->RzEdit1), static_cast<QWidget *>(mUi->RzEdit4),
                       static_cast<QWidget *>(mUi->RzEdit3), static_cast<QWidget *>(mGrid)})
        w->installEventFilter(this);
    // A name and balance belong to the card their lookup found: a changed number drops them,
    // so points never go to a card nobody looked up.
    connect(mUi->RzEdit1, &QLineEdit::textEdited, this, [this] {
        mUi->RzEdit6->clear();
        mUi->RzEdit2->clear();
    });
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmlsyd::RzBitBtn3Click);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmlsyd::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QWidget::close);

    LineGoodsLookup::Setup lookup;
    lookup.grid = mGrid;
    lookup.find = [](const QString &text) { return findGoods(text); };
    lookup.pickMode = QStringLiteral("lsydsp");
    lookup.pickSql = &PickSql;
    lookup.noGoods = [this] { Prompt::info(QStringLiteral("没有符合条件的商品."), kCaption, this); };
    lookup.fill = [this](int row, const QVariantMap &goods) {
        fillLine(*mLines, row, goods, memberPrice());
        mGrid->setCell(row, Batch);
        return true;
    };
    mGoodsLookup = std::make_unique<LineGoodsLookup>(lookup, this);

    const auto sql = [this] { return PickSql; };
    // Before the picked goods is copied, the current row's quantity is checked; a non-numeric one
    // is reset to 1 and StayOpen keeps the list up. Only the first selected row is used.
    mGoodsMode = PickModes::add(QStringLiteral("lsydsp"), {sql, [this](Tfxd &xd, const QList<int> &rows) {
        const int row = mLines->CurrentRow;
        const QString qty = mLines->text(row, Qty);
        double ignored = 0;
        if (!qty.isEmpty() && !Money::toNumber(qty, &ignored)) {
            Prompt::info(QStringLiteral("输入格式错误"), kCaption, &xd);
            mLines->setText(row, Qty, QStringLiteral("1"));
            return PickOutcome::StayOpen;
        }
        QVariantMap goods;
        for (const char *alias : {"编号", "名称", "规格", "产地", "单位", "零售价", "会员价"}) {
            const QString name = QString::fromUtf8(alias);
            goods.insert(name, xd.value(rows.first(), name));
        }
        fillLine(*mLines, row, goods, memberPrice());
        mGrid->setCell(row, Batch);
        return PickOutcome::Done;
    }, {}});
    // Opened by memberLookup when several cards match; the first selected row supplies card
    // number, name and the spent amount.
    mMemberMode = PickModes::add(QStringLiteral("lshyyd"), {sql, [this](Tfxd &xd, const QList<int> &rows) {
        const int r = rows.first();
        mUi->RzEdit1->setText(xd.value(r, QStringLiteral("编号")).toString());
        mUi->RzEdit6->setText(xd.value(r, QStringLiteral("名称")).toString());
        mUi->RzEdit2->setText(Money::numberText(xd.value(r, QStringLiteral("消费金额")).toDouble()));
        return PickOutcome::Done;
    }, {}});

    mUi->RzLEDDisplay1->setText(QStringLiteral("0"));
    mUi->RzBitBtn1->setEnabled(false);
    mUi->RzBitBtn3->setEnabled(true);
    setFixedSize(size());
}

Tfmlsyd::~Tfmlsyd()
{
    delete mUi;
}

bool Tfmlsyd::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting the ShortcutOverride keeps an application shortcut of the same letter from taking
    // the key; the later KeyPress does the click, and only on an enabled button.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // An edit would take Alt+letter as its letter: the button's letter is taken here.
        if (QAbstractButton *button = mnemonicButton(static_cast<QKeyEvent *>(event))) {
            event->accept();
            if (event->type() == QEvent::KeyPress && button->isEnabled())
                button->click();
            return true;
        }
    }
    if (isEnter(event)) {
        if (watched == mUi->RzEdit1) {
            memberLookup();
            return true;
        }
        if (watched == mUi->RzEdit4) {
            mUi->RzEdit3->setFocus();
            return true;
        }
        // From the remark the grid takes focus; with no current cell yet, the cursor starts at row
        // 1 in the goods column.
        if (watched == mUi->RzEdit3) {
            mGrid->setFocus();
            if (!mGrid->currentIndex().isValid())
                mGrid->setCell(1, GoodsId);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The main window's toolbar also answers Alt+S (商品信息&S), and two shortcuts of one key cancel
// each other out: while this window has the focus its own buttons' letters win.
QAbstractButton *Tfmlsyd::mnemonicButton(const QKeyEvent *key) const
{
    // Only Alt on its own counts: with Shift or Ctrl as well the result is nullptr and the key
    // goes on as usual.
    if (key->modifiers() != Qt::AltModifier)
        return nullptr;
    switch (key->key()) {
    case Qt::Key_A: return mUi->RzBitBtn3;
    case Qt::Key_S: return mUi->RzBitBtn1;
    case Qt::Key_C: return mUi->RzBitBtn2;
    default: return nullptr;
    }
}

bool Tfmlsyd::event(QEvent *event)
{
    // Covers Alt-letters while the window itself has the focus, where no filtered child sees the
    // ShortcutOverride.
    if (event->type() == QEvent::ShortcutOverride && mnemonicButton(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void Tfmlsyd::keyPressEvent(QKeyEvent *event)
{
    // The letter of a disabled button is swallowed too, so it reaches neither the base class nor a
    // parent.
    if (QAbstractButton *button = mnemonicButton(event)) {
        if (button->isEnabled())
            button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- 新单 ------------------------------------------------------------------------------------

void Tfmlsyd::RzBitBtn3Click()
{
    const QString number = NextDocumentNumber(QStringLiteral("LSyd"));
    if (number.isEmpty()) {
        // Without a number nothing may be stored, so 保存 stays off.
        reportIfFailed(DbResult::failure(QStringLiteral("no number from key LSyd")), QStringLiteral("取得预订单号失败"),
                       this);
        return;
    }
    // The server date shown here is what 保存 stores; 新单 is switched off so one number serves until
    // the reservation is saved.
    mUi->RzStatusPane1->setText(ServerDateText());
    mUi->RzLabel4->setText(number);
    mUi->RzEdit4->setFocus();
    mUi->RzBitBtn3->setEnabled(false);
    mUi->RzBitBtn1->setEnabled(true);
}

// ---- Member ----------------------------------------------------------------------------------

void Tfmlsyd::memberLookup()
{
    const QString t = mUi->RzEdit1->text().trimmed();
    // Only cards in use: a replaced card must not collect points.
    const MemberSearch::Answer found = MemberSearch::find(t, MemberSearch::Scope::ActiveCards);
    if (!reportIfFailed(found.status, QStringLiteral("查询会员失败"), this)) {
        mUi->RzEdit1->setFocus();
        return;
    }
    // Zero matches only inform; one match fills number, name and spent amount; several set PickSql
    // and open the pick list in mode lshyyd, whose handler does the fill.
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的会员"), kCaption, this);
    } else if (found.count == 1) {
        mUi->RzEdit1->setText(found.member.cardNo);
        mUi->RzEdit6->setText(found.member.name);
        mUi->RzEdit2->setText(Money::numberText(found.member.spent));
    } else {
        PickSql = MemberSearch::pick(t, MemberSearch::Scope::ActiveCards,
                                     MemberSearch::salePickColumns(),
                                     QStringLiteral("cardno"));
        Tfxd xd(this);
        xd.PickMode = QStringLiteral("lshyyd");
        xd.showModal();
    }
    // Focus moves on to the remark in every case except a failed query, which keeps it on the card
    // field.
    mUi->RzEdit3->setFocus();
}

// ---- Lines -----------------------------------------------------------------------------------

// Any character in the member number, blanks too, asks for the member price.
bool Tfmlsyd::memberPrice() const
{
    return !mUi->RzEdit1->text().isEmpty();
}

void Tfmlsyd::gridEnter(int row, int col)
{
    // The total is redrawn after the lookup because the lookup may have filled or changed a line.
    mGoodsLookup->entered(row, col);
    showTotal();
}

void Tfmlsyd::gridTyped(int row, int col)
{
    if (col == GoodsId) {
        // A new goods text replaces the goods: the line shows no goods until a lookup finds one.
        for (const int c : {int(Name), int(Spec), int(Origin), int(Unit), int(Amount)})
            mLines->setText(row, c, QString());
    } else if (col == Qty || col == Price) {
        // The format check runs only on a complete line (goods, quantity and price all present):
        // typing 2x as quantity on a full line resets it to 1, and the amount follows.
        double qty = 0;
        const bool filled = !mLines->text(row, GoodsId).isEmpty() && !mLines->text(row, Qty).isEmpty()
            && !mLines->text(row, Price).isEmpty();
        if (filled && !Money::toNumber(mLines->text(row, Qty), &qty)) {
            Prompt::info(QStringLiteral("输入格式错误"), kCaption, this);
            mLines->setText(row, Qty, QStringLiteral("1"));
        }
        // A quantity or price taken back takes the amount with it.
        mLines->recomputeAmount(row);
    }
    showTotal();
}

void Tfmlsyd::gridDeleteLine(int row)
{
    // The cursor returns to the goods column whether or not the deletion was confirmed; qMin keeps
    // it at or before lineRows().
    if (Prompt::ask(QStringLiteral("确认要删除当前行吗?"), kCaption, PromptService::Icon::Question, this))
        mLines->removeLine(row);
    mGrid->setCell(qMin(row, mLines->lineRows()), GoodsId);
    showTotal();
}

void Tfmlsyd::showTotal()
{
    // Recomputed from all lines each time, with the same totalOf that 保存 stores as the total.
    mUi->RzLEDDisplay1->setText(Money::plainText(totalOf(linesOf(*mLines))));
}

// ---- 保存 ------------------------------------------------------------------------------------

void Tfmlsyd::RzBitBtn1Click()
{
    // Without a number from 新单 nothing is saved and no message is shown.
    if (mUi->RzLabel4->text().trimmed().isEmpty())
        return;
    // check gives the first problem with its row and column, and the cursor is put on that cell.
    if (const std::optional<Problem> p = check(*mLines)) {
        Prompt::info(p->message, kCaption, this);
        mGrid->setFocus();
        mGrid->setCell(p->row, p->col);
        return;
    }
    if (!Prompt::ask(QStringLiteral("确认要保存吗?"), kCaption, PromptService::Icon::Question, this))
        return;
    // Turned off before the write so a second click cannot store the reservation twice.
    mUi->RzBitBtn1->setEnabled(false);
    Draft d;
    d.number = mUi->RzLabel4->text().trimmed();
    d.date = mUi->RzStatusPane1->text();
    d.arrival = mUi->RzEdit4->text();
    d.remark = mUi->RzEdit3->text();
    d.cardNo = mUi->RzEdit1->text().trimmed();
    // The card counts as a member card only when RzEdit2 holds an amount, which only a member
    // lookup fills and any edit of the card number clears; a typed number alone is stored as
    // cardNo only.
    if (!mUi->RzEdit2->text().isEmpty())
        d.memberCard = d.cardNo;
    d.operatorName = Session::current().user;
    d.lines = linesOf(*mLines);
    d.totalFen = totalOf(d.lines);
    if (!reportIfFailed(save(d), QStringLiteral("保存预订单失败"), this)) {
        // Nothing was stored: the reservation may be saved again as it stands.
        mUi->RzBitBtn1->setEnabled(true);
        return;
    }
    // Reached only after a successful save; reset enables 新单, while 保存 stays off from above until
    // a new number is drawn.
    PrintReservationSlip(d.number, this);
    Prompt::info(QStringLiteral("保存成功."), kCaption, this);
    reset();
}

void Tfmlsyd::reset()
{
    mUi->RzEdit1->clear();
    mUi->RzEdit6->clear();
    mUi->RzEdit2->clear();
    mLines->clear();
    mUi->RzLEDDisplay1->setText(QStringLiteral("0"));
    mUi->RzEdit4->clear();
    mUi->RzEdit3->clear();
    mUi->RzLabel4->clear();
    mUi->RzBitBtn3->setEnabled(true);
    mGrid->setCell(1, GoodsId);
}
