/*
 * Runs the herbal prescription window. A prescription is either imported (Enter in Edit1 finds it
 * through PrescriptionStore and shows its head and lines) or started with a new "cf" number. Goods
 * are then looked up in RzEdit7, checked for incompatibility, and each quantity from RzEdit8 is
 * written as a line at once before the grid reloads. The head is saved separately by 保存处方, and
 * 导出零售 refuses while any goods is short per dose, otherwise opens Tfmcx and closes when it is
 * accepted. number() (RzEdit1) keys every store call, so it must be set before lines are added.
 */
#include "retail/pcfgl.h"
#include "ui_pcfgl.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/dataset.h"
#include "app/windows.h"
#include "platform/core/money.h"
#include "platform/core/numbertext.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/slideout.h"
#include "retail/core/prescriptionstore.h"
#include "retail/pcx.h"
#include "retail/pxdzy.h"

#include <QAction>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

// The single open instance; the QPointer turns null once the window is deleted on close.
QPointer<Tfmcf> fmcf;

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

Tfmcf::Tfmcf(QWidget *parent) : QWidget(parent), mUi(new Ui::Tfmcf), mLines(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmcf"));
    setAttribute(Qt::WA_DeleteOnClose);
    SlideOut::install(this, 500);
    // Each entry is field, caption and width; N1Click reads the goods id back from the F_spid
    // column.
    mLines->setColumns({{QStringLiteral("F_spid"), QStringLiteral("编号"), 60},
                        {QStringLiteral("F_GoodsName"), QStringLiteral("品名"), 120},
                        {QStringLiteral("F_GoodsStyle"), QStringLiteral("规格"), 80},
                        {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 40},
                        {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 80},
                        {QStringLiteral("F_qty"), QStringLiteral("数量"), 60},
                        {QStringLiteral("F_SalePrice2"), QStringLiteral("零售价"), 60},
                        {QStringLiteral("f_hyj_1"), QStringLiteral("会员价"), 60},
                        {QStringLiteral("lsje"), QStringLiteral("零售金额"), 70},
                        {QStringLiteral("hyje"), QStringLiteral("会员金额"), 70}});
    mLines->attach(mUi->QLDBGrid1);
    GridFooter *footer = mUi->QLDBGrid1Footer;
    footer->attach(mUi->QLDBGrid1, mLines);
    // The footer counts lines under 编号 and sums the quantity and both amount columns.
    footer->setFooter(QStringLiteral("F_spid"), GridFooter::Kind::Count);
    footer->setFooter(QStringLiteral("F_GoodsName"), GridFooter::Kind::Text, QStringLiteral("合计"));
    for (const char *sum : {"F_qty", "lsje", "hyje"})
        footer->setFooter(QString::fromLatin1(sum), GridFooter::Kind::Sum);

    auto *remove = new QAction(QStringLiteral("删除"), mUi->QLDBGrid1);
    remove->setObjectName(QStringLiteral("N1"));
    mUi->QLDBGrid1->addAction(remove);
    mUi->QLDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QAction::triggered, this, &Tfmcf::N1Click);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmcf::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmcf::RzBitBtn2Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmcf::RzBitBtn3Click);
    connect(mUi->RzBitBtn4, &QPushButton::clicked, this, &Tfmcf::RzBitBtn4Click);
    // The pattern lets partial input such as "-" or "." through while typing; quantityEntered
    // still parses the text and refuses anything not above 0.
    mUi->RzEdit8->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), this));
    // Enter moves the focus through every control; the window's own Enter steps, installed
    // after, come first in the four fields that act on it.
    EnterFocus::install(this);
    // These filters are installed after EnterFocus, so eventFilter sees Enter in these four fields
    // first.
    for (QWidget *w : {static_cast<QWidget *>(mUi->Edit1), static_cast<QWidget *>(mUi->RzEdit2), static_cast<QWidget *>(mUi->RzEdit7),
                       static_cast<QWidget *>(mUi->RzEdit8)})
        w->installEventFilter(this);

    // Pick mode "cfgl": Tfxd takes PickSql as its query, and the first chosen row goes through
    // takeGoods; an incompatible goods keeps the pick list open for another choice.
    mPick = PickModes::add(QStringLiteral("cfgl"), {[this] { return PickSql; },
                                                    [this](Tfxd &xd, const QList<int> &rows) {
                                                        const int r = rows.first();
                                                        const bool taken = takeGoods(
                                                            xd.value(r, QStringLiteral("编号")).toLongLong(),
                                                            xd.value(r, QStringLiteral("名称")).toString(),
                                                            xd.value(r, QStringLiteral("规格")).toString(),
                                                            xd.value(r, QStringLiteral("产地")).toString(),
                                                            xd.value(r, QStringLiteral("数量")).toDouble());
                                                        return taken ? PickOutcome::Done : PickOutcome::StayOpen;
                                                    },
                                                    {}});
    // The date comes from the server, not the workstation clock.
    mUi->RzDateTimePicker1->setDate(QDate::fromString(ServerDateText(), QStringLiteral("yyyy-MM-dd")));
    mUi->Edit1->setFocus();
}

Tfmcf::~Tfmcf()
{
    delete mUi;
}

QString Tfmcf::number() const
{
    return mUi->RzEdit1->text().trimmed();
}

// A handled Enter is consumed by returning true so EnterFocus does not move the focus as well; a
// read-only RzEdit7 returns false so the general Enter step moves on.
bool Tfmcf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == mUi->Edit1)
                Edit1Enter();
            else if (watched == mUi->RzEdit2)
                mUi->RzEdit7->setFocus();
            else if (watched == mUi->RzEdit7 && mUi->RzEdit7->isReadOnly())
                return false; // no prescription yet: Enter only moves on
            else if (watched == mUi->RzEdit7)
                goodsLookup();
            else if (watched == mUi->RzEdit8)
                quantityEntered();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tfmcf::showEvent(QShowEvent *event)
{
    // Evaluated on every show, not once at construction.
    mUi->RzBitBtn4->setEnabled(stocktakingAllowed());
    QWidget::showEvent(event);
}

// As the main menu's stocktaking item is for the user logged in now: the window may have been
// opened by another user before a change of user.
bool Tfmcf::stocktakingAllowed() const
{
    QWidget *main = Windows::mainWindow();
    const QAction *item = main ? main->findChild<QAction *>(QStringLiteral("mnuC04")) : nullptr;
    return item && item->isEnabled();
}

void Tfmcf::RzBitBtn4Click()
{
    // Checked again at click time; a refused click also disables the button.
    if (!stocktakingAllowed()) {
        mUi->RzBitBtn4->setEnabled(false);
        return;
    }
    // The opener may be empty, and then nothing opens.
    if (const Windows::Opener open = Windows::opener(QStringLiteral("mnuC04")))
        open();
}

void Tfmcf::Edit1Enter()
{
    const QString t = mUi->Edit1->text().trimmed();
    // PickSql keeps the find query so that, with several matches, Tfmxdzy lists them with the same
    // text and values.
    PickSql = PrescriptionStore::find(t);
    DataSet found;
    if (!found.open(PickSql.text, PickSql.values)) {
        reportIfFailed(DbResult::failure(found.lastError()), QStringLiteral("读取处方失败"), this);
        return;
    }
    // With no match mChosen keeps the earlier import, so showChosen below shows that prescription
    // again.
    if (found.rowCount() == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), kCaption, this);
        mUi->Edit1->clear();
        mUi->Edit1->setFocus();
    } else if (found.rowCount() == 1) {
        mChosen = found.value(0, QStringLiteral("F_cfbh")).toString().trimmed();
        // RzEdit7 is unlocked only once a prescription is chosen; until then goods cannot be
        // entered.
        mUi->RzEdit7->setReadOnly(false);
        EnterFocus::next(mUi->Edit1);
    } else {
        Tfmxdzy pick(PickSql, this);
        Modal::exec(&pick);
        // Cancelling the list gives an empty choice, which clears mChosen, so showChosen shows
        // nothing.
        mChosen = pick.chosen();
        if (!mChosen.isEmpty()) {
            mUi->RzEdit7->setReadOnly(false);
            EnterFocus::next(mUi->Edit1);
        }
    }
    showChosen();
}

// Shows the prescription chosen last (by this import or an earlier one), if any.
void Tfmcf::showChosen()
{
    if (mChosen.isEmpty())
        return;
    PrescriptionStore::Head h;
    bool found = false;
    // Returns both when the read fails (reported) and when no head is found (silent).
    if (!reportIfFailed(PrescriptionStore::loadHead(mChosen, &h, &found), QStringLiteral("读取处方失败"), this) || !found)
        return;
    mUi->RzEdit1->setText(h.number);
    mUi->RzDateTimePicker1->setDate(QDate::fromString(h.date, QStringLiteral("yyyy-MM-dd")));
    mUi->RzEdit2->setText(h.mnemonic);
    mUi->RzEdit3->setText(h.source);
    mUi->RzEdit4->setText(h.doctor);
    mUi->RzEdit5->setText(h.patient);
    mUi->RzNumericEdit1->setText(h.age);
    // An unknown sex gives findText -1, which leaves the combo empty.
    mUi->RzComboBox1->setCurrentIndex(mUi->RzComboBox1->findText(h.sex));
    mUi->RzEdit6->setText(h.address);
    reloadLines();
    mUi->RzBitBtn2->setEnabled(true);
}

void Tfmcf::RzBitBtn3Click()
{
    // The new number is drawn before the form is cleared, so a failure leaves the shown
    // prescription untouched.
    const QString no = NextDocumentNumber(QStringLiteral("cf"));
    if (no.isEmpty()) {
        reportIfFailed(DbResult::failure(QStringLiteral("no number from key cf")), QStringLiteral("取得处方号失败"), this);
        return;
    }
    mUi->RzEdit1->setText(no);
    for (QLineEdit *e : {mUi->RzEdit2, mUi->RzEdit3, mUi->RzEdit4, mUi->RzEdit5, mUi->RzEdit6, mUi->RzEdit7})
        e->clear();
    mUi->RzComboBox1->setCurrentIndex(-1);
    // The quantity field waits with 1, which takeGoods selects for overtyping.
    mUi->RzEdit8->setText(QStringLiteral("1"));
    // Closing the grid keeps the previous prescription's lines off the new one.
    mLines->close();
    mUi->RzEdit7->setReadOnly(false);
    mUi->RzBitBtn1->setEnabled(true);
    // Export stays off until reloadLines finds a line for this number.
    mUi->RzBitBtn2->setEnabled(false);
    mUi->RzEdit2->setFocus();
}

void Tfmcf::goodsLookup()
{
    if (mUi->RzEdit7->isReadOnly())
        return;
    const LineLookup a = PrescriptionStore::findGoods(mUi->RzEdit7->text());
    if (!reportIfFailed(a.status, QStringLiteral("读取商品失败"), this))
        return;
    if (a.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), kCaption, this);
        return;
    }
    if (a.count == 1) {
        takeGoods(a.row.value(QStringLiteral("编号")).toLongLong(), a.row.value(QStringLiteral("名称")).toString(),
                  a.row.value(QStringLiteral("规格")).toString(), a.row.value(QStringLiteral("产地")).toString(),
                  a.row.value(QStringLiteral("数量")).toDouble());
        return;
    }
    // Must be set before showModal, because the "cfgl" registration hands PickSql to Tfxd as its
    // query.
    PickSql = a.pick;
    Tfxd xd(this);
    xd.PickMode = QStringLiteral("cfgl");
    xd.showModal();
}

// A goods meets the prescription only when no pair lists it against one already on it.
bool Tfmcf::takeGoods(qint64 id, const QString &name, const QString &style, const QString &area, double stock)
{
    bool found = false;
    if (!reportIfFailed(PrescriptionStore::incompatible(number(), id, &found), QStringLiteral("读取配伍禁忌失败"), this))
        return false;
    if (found) {
        Prompt::info(QStringLiteral("有禁忌药品"), kCaption, this);
        mUi->RzEdit7->setFocus();
        return false;
    }
    // quantityEntered reads the id back from RzEdit7, refuses when the name pane is empty, and
    // compares the quantity with the stock shown in RzStatusPane2.
    mUi->RzEdit7->setText(QString::number(id));
    mUi->RzStatusPane1->setText(name.trimmed() + u'/' + style.trimmed() + u'/' + area.trimmed());
    mUi->RzStatusPane2->setText(NumberText::formatted(stock, QStringLiteral("0.00")));
    mUi->RzEdit8->setFocus();
    mUi->RzEdit8->selectAll(); // the quantity typed replaces the "1" waiting there
    return true;
}

void Tfmcf::quantityEntered()
{
    const QString text = mUi->RzEdit8->text().trimmed();
    if (text.isEmpty()) {
        Prompt::info(QStringLiteral("请输入处方数量"), kCaption, this);
        return;
    }
    double qty = 0;
    bool idOk = false;
    // A search text that was never resolved to an id fails this parse, so a quantity can be
    // entered only after a goods was taken.
    const qint64 goods = mUi->RzEdit7->text().trimmed().toLongLong(&idOk);
    // A prescription line gives something: 0 or less would spread nothing at the transfer.
    if (!NumberText::parse(text, &qty) || !(qty > 0) || !idOk || mUi->RzStatusPane1->text().isEmpty()) {
        Prompt::info(QStringLiteral("输入格式错误"), kCaption, this);
        return;
    }
    // Short stock only warns; the line is still saved. E.g. a stock pane of 2.00 and a quantity of
    // 3 shows the warning, then adds the line.
    if (mUi->RzStatusPane2->text().toDouble() < qty)
        Prompt::info(QStringLiteral("库存数量小于处方数量"), kCaption, this);
    if (!reportIfFailed(PrescriptionStore::addLine(number(), goods, qty), QStringLiteral("保存处方明细失败"), this))
        return;
    // Resets the entry fields for the next goods.
    mUi->RzEdit8->setText(QStringLiteral("1"));
    mUi->RzEdit7->clear();
    mUi->RzStatusPane1->clear();
    mUi->RzStatusPane2->clear();
    mUi->RzEdit7->setFocus();
    reloadLines();
}

void Tfmcf::reloadLines()
{
    const PickQuery q = PrescriptionStore::lines(number());
    if (!mLines->open(q.text, q.values)) {
        reportIfFailed(DbResult::failure(mLines->lastError()), QStringLiteral("读取处方明细失败"), this);
        return;
    }
    // Selects the last row and enables export; an empty result leaves the export button as it was.
    if (mLines->rowCount() > 0) {
        mUi->QLDBGrid1->selectRow(mLines->rowCount() - 1);
        mUi->RzBitBtn2->setEnabled(true);
    }
}

void Tfmcf::N1Click()
{
    const int row = mUi->QLDBGrid1->currentIndex().row();
    // Ignores the menu when no grid row is current or the lines are not open.
    if (!mLines->isOpen() || row < 0 || row >= mLines->rowCount())
        return;
    if (!Prompt::ask(QStringLiteral("确认要删除此商品吗?"), kCaption, PromptService::Icon::Question, this))
        return;
    const qint64 goods = mLines->value(row, QStringLiteral("F_spid")).toLongLong();
    // Deletes by prescription number and goods id, not by grid row.
    if (reportIfFailed(PrescriptionStore::removeGoods(number(), goods), QStringLiteral("删除处方明细失败"), this))
        reloadLines();
}

void Tfmcf::RzBitBtn1Click()
{
    // Nothing is saved without a number or at least one line.
    if (number().isEmpty() || mLines->rowCount() == 0)
        return;
    PrescriptionStore::Head h;
    h.number = number();
    h.date = mUi->RzDateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.mnemonic = mUi->RzEdit2->text();
    h.source = mUi->RzEdit3->text();
    h.doctor = mUi->RzEdit4->text();
    // The pricer is the session's current user, not whoever opened the window.
    h.pricedBy = Session::current().user;
    h.patient = mUi->RzEdit5->text();
    h.age = mUi->RzNumericEdit1->text();
    h.sex = mUi->RzComboBox1->currentText();
    h.address = mUi->RzEdit6->text();
    // A successful save disables the button until 新处方 enables it again.
    if (reportIfFailed(PrescriptionStore::saveHead(h), QStringLiteral("保存处方失败"), this))
        mUi->RzBitBtn1->setEnabled(false);
}

void Tfmcf::RzBitBtn2Click()
{
    if (number().isEmpty())
        return;
    QList<qint64> shortGoods;
    if (!reportIfFailed(PrescriptionStore::shortPerDose(number(), &shortGoods), QStringLiteral("读取库存失败"), this))
        return;
    if (!shortGoods.isEmpty()) {
        // Each short goods id gets its own message, then one final refusal.
        for (const qint64 goods : shortGoods)
            Prompt::info(QString::number(goods) + QStringLiteral("库存数量不足"), kCaption, this);
        Prompt::info(QStringLiteral("有库存不足的商品，不能转入零售单"), kCaption, this);
        return;
    }
    // The dialog gets the number, source and patient as the fields show them now, whether or not
    // the head was saved.
    Tfmcx transfer({number(), mUi->RzEdit3->text(), mUi->RzEdit5->text()}, this);
    if (Modal::exec(&transfer) == QDialog::Accepted)
        close();
}
