/*
 * Runs the retail counter window, where a ticket is built line by line in a grid backed by a
 * TicketModel. The window also shows a batch grid of the selected goods' front-counter stock and
 * header fields for salesperson, member and prescription. Keys reach `gridKey` and `gridKeyUp`
 * either from this window's event filter (grid focused) or from the cell editor's delegate (editor
 * open), and typed text goes through `cellEdited` into the model. `CurrentRow` (1-based) and
 * `CurrentCol` are shared state: key and mouse handling set them, and goods lookup, quantity
 * confirmation and line deletion act on them. Checkout, holding and recalling all pass tickets
 * through `TicketDraft`/`CounterTicket`, and `resetAfterSave` returns the counter to an empty
 * ticket.
 */
#include "retail/plskp.h"
#include "retail/pqhdj.h"
#include "ui_plskp.h"

#include "app/core/session.h"
#include "app/core/services.h"
#include "app/gridcolors.h"
#include "app/gridwidths.h"
#include "app/windows.h"
#include "platform/core/connection.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/core/membersearch.h"
#include "retail/core/counterlookup.h"
#include "retail/core/counterstore.h"
#include "retail/core/heldtickets.h"
#include "retail/pcfgl.h"
#include "retail/pqd.h"
#include "retail/plssk.h"
#include "retail/receipt.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>

// Points at the open counter window; QPointer reads as null once that window has been deleted.
QPointer<Tfmlskp> fmlskp;

namespace {

using Col = TicketModel::Column;

bool isEnter(const QKeyEvent *key)
{
    // Accepts both the main Return key and the keypad Enter key.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// The line grid's cell editor: a plain line edit whose text reaches the ticket as it is typed
// (amounts follow each key), and whose keys go through the counter before the usual handling,
// so Enter runs the counter's steps instead of only closing the editor.
class CounterGridDelegate : public QStyledItemDelegate
{
public:
    // The counter is the delegate's QObject parent, so the delegate is deleted with the window and
    // `mCounter` stays valid for its whole life.
    explicit CounterGridDelegate(Tfmlskp *counter) : QStyledItemDelegate(counter), mCounter(counter) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Each new editor replaces the counter's `mEditor`, which the counter uses to read text
        // not yet committed and to commit or close the editor itself.
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setObjectName(QStringLiteral("gridEditor"));
        // A persistent index follows its cell if rows are inserted or removed while the editor is
        // open; once the row is gone it turns invalid and further edits are dropped.
        const QPersistentModelIndex cell(index);
        Tfmlskp *counter = mCounter;
        // Typing and pasting both arrive here, so this is where a quantity is checked.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [counter, editor, cell](const QString &text) {
            if (cell.isValid())
                counter->cellEdited(editor, cell.row(), cell.column(), text);
        });
        mCounter->mEditor = editor;
        return editor;
    }

    // `cellEdited` writes every keystroke into the model, so the view calls this with text the
    // editor already shows. Only a different text, such as a refused quantity restored from the
    // model, replaces it.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (edit->text() != text) // keeps the caret where the cashier is typing
            edit->setText(text);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The counter sees each key press first; a key it consumes never reaches the line edit or
        // the delegate's own Enter/Tab handling.
        if (event->type() == QEvent::KeyPress && mCounter->gridKey(object, static_cast<QKeyEvent *>(event)))
            return true;
        // Releases always reach `gridKeyUp`, which recomputes the line amount after the key has
        // changed the text, and they then continue to the default handling.
        if (event->type() == QEvent::KeyRelease)
            mCounter->gridKeyUp(static_cast<QKeyEvent *>(event));
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    Tfmlskp *mCounter;
};

Tfmlskp::Tfmlskp(QWidget *parent)
    : QWidget(parent), mUi(new Ui::Tfmlskp), mTicket(new TicketModel(this)), mBatch(new QStandardItemModel(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmlskp"));

    // A failure to reconnect shows later, at the first lookup.
    reopenSharedConnectionIfDropped();

    // The negative-stock flag is read once here and handed to both the lookup and the ticket
    // model, so both apply the same stock rule for the life of the window.
    mMinusStoresFlag = Session::current().minusStoresFlag;
    mLookup = std::make_unique<CounterLookup>(mMinusStoresFlag);
    mTicket->setMinusStoresFlag(mMinusStoresFlag);
    // The model asks for a goods item's front-counter stock through this callback. It captures
    // `this`, which holds because the model is a child of the window.
    mTicket->setStockSource([this](qint64 spid) { return mLookup->frontStock(spid); });

    QTableView *grid = mUi->rzstringgrid1;
    grid->setModel(mTicket);
    grid->setItemDelegate(new CounterGridDelegate(this));
    for (int c = 0; c < TicketModel::ColumnCount; ++c)
        grid->setColumnWidth(c, TicketModel::columnWidth(c));
    // Hidden and Supplier stay in the model for the ticket's own use but are not shown to the
    // cashier.
    grid->setColumnHidden(TicketModel::Hidden, true);
    grid->setColumnHidden(TicketModel::Supplier, true);
    grid->horizontalHeader()->setHighlightSections(false);

    // Nine headers, in the same order as the values `showBatch` appends for each stock row.
    mBatch->setHorizontalHeaderLabels({QStringLiteral("货架号"), QStringLiteral("入库日期"), QStringLiteral("数量"),
                                       QStringLiteral("批号"), QStringLiteral("有效期"), QStringLiteral("货位"),
                                       QStringLiteral("库存ID"), QStringLiteral("供应商ID"), QStringLiteral("备注")});
    mUi->RzDBGrid1->setModel(mBatch);
    mUi->RzDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    mUi->RzDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    GridColors::paintSelectedRows(mUi->RzDBGrid1);
    mUi->RzDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Allows up to four digits and no sign, so the dose count is 0 to 9999; the field may also be
    // empty.
    mUi->RzNumericEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this));

    // Enter moves the focus through the header; the counter's own Enter steps come first.
    EnterFocus::install(this);
    // These header fields and the grid get their Enter, F5 and focus-out handling from this
    // window's `eventFilter`.
    for (QWidget *w : std::initializer_list<QWidget *>{
             mUi->RzEdit1, mUi->RzEdit3, mUi->RzComboBox1, mUi->RzEdit7, mUi->RzEdit8, mUi->RzComboBox2,
             mUi->RzEdit10, mUi->RzNumericEdit1, mUi->ComboBox2, grid})
        w->installEventFilter(this);
    // Mouse presses go to the grid's viewport, not the view itself, so the viewport needs its own
    // filter for `gridMousePress`.
    grid->viewport()->installEventFilter(this);

    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmlskp::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmlskp::RzBitBtn2Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmlskp::RzBitBtn3Click);
    connect(mUi->RzBitBtn4, &QPushButton::clicked, this, &Tfmlskp::RzBitBtn4Click);
    connect(mUi->RzButton1, &QPushButton::clicked, this, &Tfmlskp::RzButton1Click);
    connect(mUi->RzButton2, &QPushButton::clicked, this, &Tfmlskp::RzButton2Click);
    connect(mUi->RzComboBox3, &QComboBox::currentTextChanged, this, &Tfmlskp::RzComboBox3Change);
    // The checkbox shows or hides the batch grid directly.
    connect(mUi->RzCheckBox1, &QCheckBox::toggled, mUi->RzDBGrid1, &QWidget::setVisible);
    connect(mUi->RzDBGrid1, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { batchDoubleClick(index.row()); });

    // Registers the goods picker as "lskp". Its query is read from `PickSql` when the picker runs,
    // so `goodsLookup` fills `PickSql` before opening it. Only the first chosen row is used, and
    // the picker reports Cancel when `fillFromGoods` refuses the goods (for example, no
    // front-counter stock).
    mGoodsPick = PickModes::add(
        QStringLiteral("lskp"),
        {[this] { return PickSql; },
         [this](Tfxd &xd, const QList<int> &rows) {
             const int r = rows.first();
             CounterGoods g;
             g.spid = xd.value(r, QStringLiteral("编号")).toLongLong();
             g.name = xd.value(r, QStringLiteral("名称")).toString();
             g.style = xd.value(r, QStringLiteral("规格")).toString();
             g.area = xd.value(r, QStringLiteral("产地")).toString();
             g.unit = xd.value(r, QStringLiteral("单位")).toString();
             g.totalQty = xd.value(r, QStringLiteral("数量")).toDouble();
             g.retailPrice = xd.value(r, QStringLiteral("零售价")).toDouble();
             g.memberPrice = xd.value(r, QStringLiteral("会员价")).toDouble();
             g.saleLimit = xd.value(r, QStringLiteral("单笔限售")).toDouble();
             g.shelf = xd.value(r, QStringLiteral("静货架")).toString();
             return fillFromGoods(g, true) ? PickOutcome::Done : PickOutcome::Cancel;
         },
         {}});
    // Registers the member picker as "lshy": the chosen row's card number, name and spent amount
    // fill the member fields, and focus moves on to the salesperson.
    mMemberPick = PickModes::add(QStringLiteral("lshy"),
                                 {[this] { return PickSql; },
                                  [this](Tfxd &xd, const QList<int> &rows) {
                                      const int r = rows.first();
                                      mUi->RzEdit1->setText(xd.value(r, QStringLiteral("编号")).toString());
                                      mUi->RzEdit6->setText(xd.value(r, QStringLiteral("名称")).toString());
                                      mUi->RzEdit2->setText(TicketModel::numberText(
                                          xd.value(r, QStringLiteral("消费金额")).toDouble()));
                                      mUi->RzEdit3->setFocus();
                                      return PickOutcome::Done;
                                  },
                                  {}});
    // Runs last, once models, filters and pickers are in place, because it fills the lists and
    // draws the first ticket number.
    FormShow();
}

Tfmlskp::~Tfmlskp()
{
    delete mUi;
}

// The line grid, for code outside this window.
QTableView *Tfmlskp::lineGrid() const
{
    return mUi->rzstringgrid1;
}

QString Tfmlskp::ticketNo() const
{
    return mUi->RzLabel4->text();
}

QString Tfmlskp::totalText() const
{
    return mUi->RzLEDDisplay1->text();
}

// ---- Showing the window -------------------------------------------------------------------

void Tfmlskp::FormShow()
{
    // The status pane's date text becomes the ticket date in `ticketDraft`, and the label's
    // document number becomes its proof number.
    mUi->RzStatusPane1->setText(ServerDateText());
    mUi->RzLabel4->setText(NextDocumentNumber(QStringLiteral("LSProof")));
    // Room for the whole number, whatever the window's width; measured in the label's own
    // large font, which its style sheet gives it only once polished.
    mUi->RzLabel4->ensurePolished();
    mUi->RzLabel4->setMinimumWidth(mUi->RzLabel4->fontMetrics().horizontalAdvance(QStringLiteral("LS00000000000")));
    // The location, list and till-parameter steps each report their own failure and carry on, so
    // the window still opens with whatever they did read.
    loadLocations();
    loadLists();
    ensureTillParameters();
    mUi->RzEdit3->setFocus();
}

void Tfmlskp::loadLocations()
{
    // After a failed read the box is still refilled from whatever `names` holds; with no names
    // nothing is selected.
    QStringList names;
    reportIfFailed(CounterStore::frontLocations(&names), QStringLiteral("读取零售货位失败"), this);
    mUi->ComboBox2->clear();
    mUi->ComboBox2->addItems(names);
    mUi->ComboBox2->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void Tfmlskp::loadLists()
{
    CounterStore::Lists lists;
    reportIfFailed(CounterStore::readLists(&lists), QStringLiteral("读取班次、处方来源、医生或审核人失败"), this);
    // Filling with signals blocked keeps `RzComboBox3Change` from running a fee lookup for every
    // doctor added to the list.
    auto fill = [](QComboBox *box, const QStringList &items) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
    };
    fill(mUi->ComboBox1, lists.shifts);
    // Only the shift box starts on its first entry.
    mUi->ComboBox1->setCurrentIndex(lists.shifts.isEmpty() ? -1 : 0);
    fill(mUi->RzComboBox1, lists.prescriptionSources);
    fill(mUi->RzComboBox3, lists.doctors);
    fill(mUi->RzComboBox2, lists.reviewers);
    // Source, doctor and reviewer start blank, with no item and no edit text. Signals stay blocked
    // so the doctor fee is not touched.
    for (QComboBox *box : {mUi->RzComboBox1, mUi->RzComboBox3, mUi->RzComboBox2}) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

void Tfmlskp::ensureTillParameters()
{
    reportIfFailed(CounterStore::ensureTillParameters(), QStringLiteral("保存零售参数失败"), this);
}

// ---- Header -------------------------------------------------------------------------------

void Tfmlskp::RzEdit3Enter()
{
    // The salesperson must match exactly one name; that name then replaces what was typed. On any
    // failure focus stays here.
    const QString typed = mUi->RzEdit3->text().trimmed();
    if (mUi->RzEdit3->text().isEmpty()) {
        Prompt::info(QStringLiteral("请输入员工编号或简码"), QStringLiteral("提示"), this);
        mUi->RzEdit3->setFocus();
        return;
    }
    QStringList names;
    if (!reportIfFailed(CounterStore::salespeople(typed, &names), QStringLiteral("查询销售员失败"), this)) {
        mUi->RzEdit3->setFocus();
        return;
    }
    if (names.size() != 1) {
        Prompt::info(QStringLiteral("请输入精确查询条件"), QStringLiteral("提示"), this);
        mUi->RzEdit3->setFocus();
        return;
    }
    mUi->RzEdit3->setText(names.first());
    // A disabled grid means a transferred prescription is on the counter, so the next step is
    // checkout rather than adding lines.
    if (mUi->rzstringgrid1->isEnabled()) {
        mUi->rzstringgrid1->setFocus();
        // Opens the first line at its first editable column when the grid has no current cell yet.
        if (!mUi->rzstringgrid1->currentIndex().isValid())
            setCaret(1, 1);
    } else {
        mUi->RzBitBtn3->setFocus();
    }
}

void Tfmlskp::RzEdit1Enter()
{
    // Searches active cards only. No match clears the member fields; one match fills them; several
    // open the "lshy" picker, whose callback fills them.
    const QString t = mUi->RzEdit1->text().trimmed();
    const MemberSearch::Answer found = MemberSearch::find(t, MemberSearch::Scope::ActiveCards);
    if (!reportIfFailed(found.status, QStringLiteral("查询会员失败"), this)) {
        mUi->RzEdit1->setFocus();
        return;
    }
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的会员"), QStringLiteral("提示"), this);
        // Member prices and the ticket's card number come only from a member found.
        mUi->RzEdit1->clear();
        mUi->RzEdit6->clear();
        mUi->RzEdit2->clear();
    } else if (found.count == 1) {
        mUi->RzEdit1->setText(found.member.cardNo);
        mUi->RzEdit6->setText(found.member.name);
        mUi->RzEdit2->setText(TicketModel::numberText(found.member.spent));
    } else {
        // The picker reads `PickSql` when it runs, so it is filled with the search's query and
        // these aliased column names first; the names match those the "lshy" callback reads.
        PickSql = MemberSearch::pick(t, MemberSearch::Scope::ActiveCards,
                                     QStringLiteral("cardno AS 编号, name AS 名称, bh AS 卡号, address AS 地址, "
                                                    "add_no AS 邮政编码, phone AS 电话, xfje AS 消费金额"));
        Tfxd xd(this);
        xd.PickMode = QStringLiteral("lshy");
        xd.showModal();
    }
    // Focus goes to the salesperson after any outcome except a failed search.
    mUi->RzEdit3->setFocus();
}

void Tfmlskp::RzComboBox1Exit()
{
    // Runs on focus-out. A non-empty source not already in the list can be saved as a new
    // prescription source after the cashier agrees.
    QComboBox *box = mUi->RzComboBox1;
    const QString typed = box->currentText();
    if (typed.isEmpty() || box->findText(typed, Qt::MatchExactly) >= 0)
        return;
    if (!Prompt::ask(QStringLiteral("要追加此处方来源吗？"), QStringLiteral("提示信息"), PromptService::Icon::Question, this))
        return;
    if (reportIfFailed(CounterStore::addPrescriptionSource(typed), QStringLiteral("保存处方来源失败"), this))
        box->addItem(typed.trimmed());
}

bool Tfmlskp::RzNumericEdit1Exit()
{
    // Runs on focus-out. An empty or zero dose count keeps the focus here; any other count
    // refreshes the total, since the doses multiply the ticket.
    const QString doses = mUi->RzNumericEdit1->text();
    if (doses.isEmpty() || doses.toInt() == 0) {
        Prompt::info(QStringLiteral("请输入付数。。。"), QStringLiteral("提示"), this);
        mUi->RzNumericEdit1->setFocus();
        return false;
    }
    refreshTotal();
    return true;
}

void Tfmlskp::RzComboBox3Change()
{
    // Clearing the doctor zeroes the fee.
    const QString doctor = mUi->RzComboBox3->currentText().trimmed();
    if (doctor.isEmpty()) {
        mUi->RzNumericEdit2->setText(QStringLiteral("0"));
        refreshTotal();
        return;
    }
    QList<qint64> fees;
    // On a failed read the fee field is left unchanged.
    if (!reportIfFailed(CounterStore::doctorFees(doctor, &fees), QStringLiteral("读取诊费失败"), this))
        return;
    // A name that is not (or not once) in the list leaves the fee as it was.
    if (fees.size() != 1)
        return;
    // Fees are held in fen and shown through `Money::plainText`.
    mUi->RzNumericEdit2->setText(Money::plainText(fees.first()));
    refreshTotal();
}

qint64 Tfmlskp::doctorFeeFen() const
{
    // A fee text that does not parse counts as zero fen.
    qint64 fee = 0;
    return Money::parseFen(mUi->RzNumericEdit2->text(), &fee) ? fee : 0;
}

void Tfmlskp::refreshTotal()
{
    // The ticket's total is the price of one dose. Example: lines of 1250 fen, 3 doses, a 500 fen
    // doctor fee and a 200 fen processing fee give 1250 × 3 + 500 + 200 = 4450 fen.
    PerDoseFen = mTicket->totalFen();
    mUi->RzStatusPane4->setText(Money::plainText(PerDoseFen));
    // An empty dose field reads as 0, leaving only the fees in the total.
    TotalFen = PerDoseFen * mUi->RzNumericEdit1->text().toInt() + doctorFeeFen() + ProcessingFeeFen;
    mUi->RzLEDDisplay1->setText(Money::plainText(TotalFen));
    // The ticket's cost, kept for the draft's cost field.
    ZcbFen = mTicket->costFen();
    GridWidths::fitContent(mUi->rzstringgrid1);
}

// ---- Events -------------------------------------------------------------------------------

bool Tfmlskp::eventFilter(QObject *watched, QEvent *event)
{
    // Grid keys arrive here only while no cell editor is open; with an editor open,
    // `CounterGridDelegate` forwards them to the same two methods.
    QTableView *grid = mUi->rzstringgrid1;
    if (watched == grid) {
        if (event->type() == QEvent::KeyPress)
            return gridKey(watched, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::KeyRelease)
            gridKeyUp(static_cast<QKeyEvent *>(event));
        return QWidget::eventFilter(watched, event);
    }
    if (watched == grid->viewport()) {
        // A press the grid must not act on (`gridMousePress` returns true) never reaches the view,
        // so the current cell stays where it is.
        if (event->type() == QEvent::MouseButtonPress)
            return gridMousePress(static_cast<QMouseEvent *>(event));
        return QWidget::eventFilter(watched, event);
    }
    // Focus-out drives the two exit checks for the source and dose fields; other watched widgets
    // pass through.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving the field, not the window.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == mUi->RzComboBox1)
                RzComboBox1Exit();
            else if (watched == mUi->RzNumericEdit1)
                RzNumericEdit1Exit();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // F5 in the location box deletes the caret's line without moving focus into the grid.
    if (watched == mUi->ComboBox2 && key->key() == Qt::Key_F5) {
        deleteLine(false);
        return true;
    }
    if (!isEnter(key))
        return QWidget::eventFilter(watched, event);
    if (watched == mUi->RzEdit3) {
        RzEdit3Enter();
        return true;
    }
    if (watched == mUi->RzEdit1) {
        RzEdit1Enter();
        return true;
    }
    // The prescription box in the order the cashier fills it.
    const QHash<QObject *, QWidget *> next{{mUi->RzComboBox1, mUi->RzEdit7},  {mUi->RzEdit7, mUi->RzEdit8},
                                           {mUi->RzEdit8, mUi->RzComboBox3},  {mUi->RzComboBox2, mUi->RzEdit10},
                                           {mUi->RzEdit10, mUi->RzEdit3},     {mUi->RzNumericEdit1, grid}};
    if (QWidget *to = next.value(watched)) {
        to->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Line grid ----------------------------------------------------------------------------

bool Tfmlskp::negativeStockBarred() const
{
    // Whether stock may go negative is decided by the session from the flag read at construction.
    return !Session::mayStockGoNegative(mMinusStoresFlag);
}

bool Tfmlskp::mayTypeMinus() const
{
    // The right to enter negative (return) quantities comes from the session.
    return Session::current().mayEnterReturns();
}

QString Tfmlskp::editorOrCellText(int row0, int col) const
{
    // While the editor is open on the asked cell, its text is the latest. `gridKey` calls this
    // before the pressed key changes it.
    const QModelIndex current = mUi->rzstringgrid1->currentIndex();
    if (mEditor && current.row() == row0 && current.column() == col)
        return mEditor->text();
    return mTicket->text(row0, col);
}

void Tfmlskp::commitEditor()
{
    // An editor the grid closed itself is only waiting to be deleted.
    if (!mEditor || mEditor->isHidden()) {
        mEditor.clear();
        return;
    }
    QLineEdit *editor = mEditor;
    QAbstractItemDelegate *delegate = mUi->rzstringgrid1->itemDelegate();
    // `commitData` lets the delegate write the editor's text into its cell. `closeEditor` with
    // NoHint then closes it without moving the current index.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    mEditor.clear();
}

void Tfmlskp::setCaret(int row, int col)
{
    // Rows are 1-based here and in `CurrentRow`; model indexes are 0-based, hence `row - 1`.
    if (row < 1)
        return;
    // Grows the ticket to reach the row. Example: `setCaret(12, 1)` on an 11-row ticket appends
    // one row and selects model index (11, 1).
    while (row > mTicket->rowCount())
        mTicket->appendRow();
    // Commits first, so an open editor's text lands in its own cell before the current cell moves.
    commitEditor();
    mUi->rzstringgrid1->setCurrentIndex(mTicket->index(row - 1, col));
}

bool Tfmlskp::gridKey(QObject *from, QKeyEvent *key)
{
    Q_UNUSED(from);
    // Returns true to swallow the key, or false to let the editor or grid handle it.
    const QModelIndex current = mUi->rzstringgrid1->currentIndex();
    // The row and column the key acts on, taken before it acts (also for function and
    // movement keys, so F5 deletes the line the caret is on).
    if (current.isValid()) {
        CurrentRow = current.row() + 1;
        CurrentCol = current.column();
    }
    switch (key->key()) {
    // F5 deletes the line, F8 jumps to the doses, and F9–F12 press close, hold, recall and
    // checkout. Each commits the open editor first so typed text is not lost.
    case Qt::Key_F5: commitEditor(); deleteLine(true); return true;
    case Qt::Key_F8: commitEditor(); mUi->RzNumericEdit1->setFocus(); mUi->RzNumericEdit1->selectAll(); return true;
    case Qt::Key_F9: commitEditor(); mUi->RzBitBtn4->click(); return true;
    case Qt::Key_F10: commitEditor(); mUi->RzBitBtn1->click(); return true;
    case Qt::Key_F11: commitEditor(); mUi->RzBitBtn2->click(); return true;
    case Qt::Key_F12: commitEditor(); mUi->RzBitBtn3->click(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    // Movement keys work unless `caretHeld` keeps the caret on an unconfirmed quantity.
    case Qt::Key_Backtab: return caretHeld();
    default: break;
    }
    const bool enter = isEnter(key);
    const bool backspace = key->key() == Qt::Key_Backspace;
    const QString typed = key->text();
    // Non-printing keys other than Enter and Backspace, and any Ctrl/Alt combination, pass
    // untouched, so shortcuts such as paste reach the editor and are checked later in
    // `cellEdited`.
    if (!enter && !backspace && (typed.isEmpty() || !typed.at(0).isPrint()))
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;

    // Any typing starts a ticket line at one dose.
    if (mUi->RzNumericEdit1->text() != u"1") {
        mUi->RzNumericEdit1->setText(QStringLiteral("1"));
        refreshTotal();
    }
    // With no current cell the key is swallowed.
    if (!current.isValid())
        return true;
    if (enter) {
        commitEditor();
        gridEnter();
        return true;
    }
    const int row0 = CurrentRow - 1;
    // A row can only be typed into when the line above it is named, so lines fill from the top
    // without gaps.
    if (!mTicket->lineAboveNamed(row0))
        return true;
    const int col = CurrentCol;
    // Code and salesperson take free typing; every other column except quantity refuses typed
    // keys.
    if (col == Col::Code || col == Col::Salesperson)
        return false;
    if (col != Col::Qty)
        return true;
    if (backspace)
        return false;
    // A quantity takes digits, a single point and, with the returns right, a single minus. The
    // minus position is not checked here, and `cellEdited` refuses a malformed result.
    const QString cell = editorOrCellText(row0, col);
    const QChar ch = typed.at(0);
    if (ch.isDigit())
        return false;
    if (ch == u'.')
        return cell.contains(u'.');
    if (ch == u'-' && mayTypeMinus())
        return cell.contains(u'-');
    return true;
}

void Tfmlskp::cellEdited(QLineEdit *editor, int row0, int col, const QString &text)
{
    // Only quantities are checked; text in any other column goes straight into the model.
    if (col == Col::Qty) {
        const QString refused = quantityRefusal(text);
        if (!refused.isEmpty()) {
            // The cell keeps the value it had before the key or the paste.
            const QString before = mTicket->text(row0, col);
            // Puts the caret back where it was before the insert. Example: pasting "x5" into "12"
            // with the caret at 2 gives "12x5" with the caret at 4; 4 − (4 − 2) = 2 restores the
            // caret after "12".
            const int caret = editor->cursorPosition() - (int(text.size()) - int(before.size()));
            editor->setText(before);
            editor->setCursorPosition(qBound(0, caret, int(before.size())));
            tellLater(refused, row0 + 1, col);
            return;
        }
    }
    mTicket->setText(row0, col, text);
}

QString Tfmlskp::quantityRefusal(const QString &text) const
{
    // A minus anywhere is refused without the returns right. An empty text or a lone minus is
    // accepted as a quantity still being typed.
    if (text.contains(u'-') && !mayTypeMinus())
        return NoReturnRightText();
    const QString t = text.trimmed();
    double v = 0;
    if (t.isEmpty() || t == u"-" || TicketModel::toNumber(t, &v))
        return QString();
    return QStringLiteral("输入格式错误");
}

QString Tfmlskp::NoReturnRightText()
{
    // Shared by the quantity check and checkout's scan of negative lines.
    return QStringLiteral("您没有退货权限，数量不能为负数");
}

void Tfmlskp::tellLater(const QString &message, int row, int col)
{
    // A message box takes the focus, which closes (and frees) the cell editor whose key or
    // paste is still being handled: the message waits until that handling has returned.
    QTimer::singleShot(0, this, [this, message, row, col] {
        Prompt::info(message, QStringLiteral("提示"), this);
        mUi->rzstringgrid1->setFocus();
        setCaret(row, col);
    });
}

void Tfmlskp::gridKeyUp(QKeyEvent *key)
{
    Q_UNUSED(key);
    const QModelIndex current = mUi->rzstringgrid1->currentIndex();
    // Acts only when the key up lands on the row `gridKey` recorded, in the quantity or price
    // column.
    if (!current.isValid() || current.row() != CurrentRow - 1)
        return;
    if (current.column() != Col::Qty && current.column() != Col::Price)
        return;
    const int row0 = current.row();
    const auto result = mTicket->recomputeAmount(row0);
    // A quantity that does not parse is replaced in the editor by the model's stored quantity, and
    // the message waits until the key handling is done.
    if (result == TicketModel::Confirm::NotANumber) {
        if (mEditor)
            mEditor->setText(mTicket->text(row0, Col::Qty));
        refreshTotal();
        tellLater(QStringLiteral("输入格式错误"), CurrentRow, Col::Qty);
        return;
    }
    // Other results leave the total as it was.
    if (result == TicketModel::Confirm::Done)
        refreshTotal();
}

bool Tfmlskp::caretHeld()
{
    // While stock may not go negative, a quantity above the line's batch must be confirmed
    // with Enter (which spreads it over the next batches) before the caret leaves.
    const int row0 = CurrentRow - 1;
    // Returns true to keep the caret. This applies only while stock may not go negative and the
    // line holds goods.
    if (!negativeStockBarred() || !mTicket->isPresent(row0))
        return false;
    const QString qtyText = editorOrCellText(row0, Col::Qty);
    double qty = 0;
    // Example: with 5 in the line's batch and 8 typed, movement keys and clicks elsewhere are
    // refused, while the amount and total are refreshed, until Enter confirms the quantity.
    if (qtyText.isEmpty() || !TicketModel::toNumber(qtyText, &qty) || qty <= mTicket->batchQty(row0))
        return false;
    mTicket->recomputeAmount(row0);
    refreshTotal();
    return true;
}

bool Tfmlskp::gridMousePress(QMouseEvent *mouse)
{
    const QModelIndex cell = mUi->rzstringgrid1->indexAt(mouse->position().toPoint());
    // Clicks outside any cell go to the view unchanged.
    if (!cell.isValid())
        return false;
    const QModelIndex current = mUi->rzstringgrid1->currentIndex();
    // Leaving an unconfirmed over-batch quantity with a click is refused, as with the arrow keys.
    if (current.isValid() && cell != current && current.row() == CurrentRow - 1 && caretHeld())
        return true;
    // Columns outside 1–14 and the ticket's last row are left to the view without tracking.
    // Example: with 11 rows, model rows 0–9 are tracked and row 10 is not.
    if (cell.column() < 1 || cell.column() > 14 || cell.row() > mTicket->rowCount() - 2)
        return false;
    CurrentCol = cell.column();
    CurrentRow = cell.row() + 1;
    // An empty line clears the batch grid; a line with goods shows its goods' batches, marks its
    // own stock row and shows the goods' total quantity.
    if (!mTicket->isPresent(cell.row())) {
        clearBatch();
        return false;
    }
    const qint64 spid = mTicket->goodsId(cell.row());
    showBatch(spid, mLookup->frontStock(spid), mTicket->stockId(cell.row()));
    bool found = false;
    const CounterGoods goods = mLookup->goods(spid, &found);
    mUi->RzStatusPane3->setText(found ? TicketModel::numberText(goods.totalQty) : QString());
    // Returns false so the view still moves its current cell to the click.
    return false;
}

void Tfmlskp::gridEnter()
{
    // Takes the row and column the Enter was pressed on before `setCaret` moves on.
    const int row = CurrentRow;
    const int col = CurrentCol;
    // Enter moves right; past column 12 it wraps to the first column of the next row. Example:
    // Enter at column 13 on row 3 calls `setCaret(4, 1)`.
    if (col > 12)
        setCaret(row + 1, 1);
    else
        setCaret(row, col + 1);
    if (col == Col::Code && mTicket->lineAboveNamed(row - 1))
        goodsLookup();
    // A quantity typed on a line with goods is confirmed. On success the caret moves to the first
    // column of the row after the one confirmation ended on, which a split may have moved further
    // down.
    if (col == Col::Qty && !mTicket->text(row - 1, Col::Code).isEmpty() && !mTicket->text(row - 1, Col::Qty).isEmpty()) {
        if (!confirmQuantity())
            return;
        const int at = mUi->rzstringgrid1->currentIndex().row() + 1;
        setCaret(at + 1, 1);
    }
}

void Tfmlskp::goodsLookup()
{
    // Looks up the code typed on the caret's line. Failure or no match sends the caret back to the
    // code cell; several matches open the "lskp" picker; one match is read again by its id.
    const int row0 = CurrentRow - 1;
    const QString typed = mTicket->text(row0, Col::Code);
    const GoodsSearch::Answer found = mLookup->search(typed);
    if (!reportIfFailed(found.status, QStringLiteral("查询商品失败"), this)) {
        setCaret(CurrentRow, Col::Code);
        return;
    }
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的商品."), QStringLiteral("提示"), this);
        setCaret(CurrentRow, Col::Code);
        return;
    }
    if (found.count > 1) {
        // The picker reads `PickSql`, so its text and bound values come from the lookup before the
        // dialog opens.
        PickSql.values.clear();
        PickSql.text = mLookup->pickSql(typed, &PickSql.values);
        Tfxd xd(this);
        xd.PickMode = QStringLiteral("lskp");
        xd.showModal();
        // After the picker, whether a goods item was chosen or not, the caret goes to the quantity
        // cell.
        setCaret(CurrentRow, Col::Qty);
        mUi->rzstringgrid1->setFocus();
        return;
    }
    bool stillThere = false;
    DbResult read;
    const CounterGoods goods = mLookup->goods(found.id, &stillThere, &read);
    if (!reportIfFailed(read, QStringLiteral("查询商品失败"), this)) {
        setCaret(CurrentRow, Col::Code);
        return;
    }
    // The goods matched by the search can be missing by the time it is read by id; that is treated
    // as no match.
    if (!stillThere) {
        Prompt::info(QStringLiteral("没有符合条件的商品."), QStringLiteral("提示"), this);
        setCaret(CurrentRow, Col::Code);
        return;
    }
    fillFromGoods(goods, false);
}

bool Tfmlskp::fillFromGoods(const CounterGoods &goods, bool fromPick)
{
    const int row0 = CurrentRow - 1;
    // `SaleLimit` and `FrontStockQty` keep the picked goods' limit and rounded counter stock; a
    // failed read or empty stock zeroes the stock.
    SaleLimit = goods.saleLimit;
    const FrontStock stock = mLookup->frontStock(goods.spid);
    FrontStockQty = TicketModel::round2(stock.total);
    if (!reportIfFailed(stock.status, QStringLiteral("读取库存失败"), this)) {
        FrontStockQty = 0;
        setCaret(CurrentRow, Col::Code);
        return false;
    }
    // Goods with no front-counter stock rows cannot be sold here; the message asks for a transfer
    // from the storeroom.
    if (stock.rows.isEmpty()) {
        Prompt::info(QStringLiteral("零售货位没有此商品，请从库房调拨"), QStringLiteral("提示"), this);
        FrontStockQty = 0;
        setCaret(CurrentRow, Col::Code);
        return false;
    }
    // The first stock row becomes the line's batch. Only a pick rounds the quantity shown for it
    // to two places.
    showBatch(goods.spid, stock, stock.rows.first().id);
    setBatchQtyPane(fromPick ? TicketModel::round2(stock.rows.first().qty) : stock.rows.first().qty);
    mUi->RzStatusPane3->setText(TicketModel::numberText(goods.totalQty));
    // A non-empty card number tells the line to use member prices. The salesperson field is copied
    // onto the line.
    mTicket->fillLine(row0, goods, stock, !mUi->RzEdit1->text().isEmpty(), mUi->RzEdit3->text());
    setCaret(CurrentRow, Col::Qty);
    refreshTotal();
    return true;
}

bool Tfmlskp::confirmQuantity()
{
    const int row0 = CurrentRow - 1;
    // Loads the line's sale limit and counter stock into the shared fields before the model checks
    // the quantity.
    SaleLimit = mTicket->saleLimit(row0);
    FrontStockQty = mTicket->frontStockQty(row0);
    const TicketModel::ConfirmResult r = mTicket->confirmQuantity(row0);
    switch (r.kind) {
    // A capped or unreadable quantity is shown and keeps the caret on the quantity; returning
    // false stops `gridEnter` from moving on.
    case TicketModel::Confirm::CappedBySaleLimit:
    case TicketModel::Confirm::CappedByFrontStock:
    case TicketModel::Confirm::NotANumber:
        refreshTotal();
        Prompt::info(r.message, QStringLiteral("提示"), this);
        setCaret(CurrentRow, Col::Qty);
        return false;
    // The quantity was spread across the next batches into more lines, the last at `r.lastRow`.
    // The caret, batch pane and batch grid follow that last line.
    case TicketModel::Confirm::Split:
        CurrentRow = r.lastRow + 1;
        setCaret(CurrentRow, Col::Qty);
        setBatchQtyPane(mTicket->batchQty(r.lastRow));
        showBatch(mTicket->goodsId(r.lastRow), mLookup->frontStock(mTicket->goodsId(r.lastRow)),
                  mTicket->stockId(r.lastRow));
        break;
    default: break;
    }
    refreshTotal();
    return true;
}

void Tfmlskp::setBatchQtyPane(double qty)
{
    mUi->RzStatusPane2->setText(TicketModel::numberText(qty));
}

void Tfmlskp::showBatch(qint64 spid, const FrontStock &stock, qint64 currentStockId)
{
    // Rebuilds the batch grid and remembers the goods and rows, which `batchDoubleClick` uses.
    mBatch->removeRows(0, mBatch->rowCount());
    mBatchGoods = spid;
    mBatchRows = stock.rows;
    int currentRow = -1;
    for (const FrontStockRow &s : stock.rows) {
        QList<QStandardItem *> items;
        for (const QString &v : {s.shelfNo, s.entryDate, TicketModel::numberText(s.qty), s.batch, s.expiry, s.storeloc,
                                 QString::number(s.id), s.supplierId, s.remark})
            items << new QStandardItem(v);
        // The row whose stock id matches is selected and its quantity shown. If none matches, the
        // selection and pane stay as they were.
        if (s.id == currentStockId)
            currentRow = mBatch->rowCount();
        mBatch->appendRow(items);
    }
    if (currentRow >= 0) {
        mUi->RzDBGrid1->selectRow(currentRow);
        setBatchQtyPane(stock.rows.at(currentRow).qty);
    }
}

void Tfmlskp::clearBatch()
{
    // Goods id 0 means no batch is on offer, so a double-click does nothing.
    mBatch->removeRows(0, mBatch->rowCount());
    mBatchGoods = 0;
    mBatchRows.clear();
}

void Tfmlskp::batchDoubleClick(int batchRow)
{
    // A double-click switches the caret's line to the chosen batch, then returns the caret to its
    // quantity.
    if (batchRow < 0 || batchRow >= mBatchRows.size())
        return;
    const int row0 = CurrentRow - 1;
    // Only a batch of the line's own goods may stand behind the line.
    if (mBatchGoods == 0 || mTicket->goodsId(row0) != mBatchGoods
        || mTicket->text(row0, Col::Code).trimmed() != QString::number(mBatchGoods))
        return;
    const FrontStockRow &s = mBatchRows.at(batchRow);
    mTicket->useStockRow(row0, s);
    setBatchQtyPane(s.qty);
    mUi->rzstringgrid1->setFocus();
    setCaret(CurrentRow, Col::Qty);
}

void Tfmlskp::deleteLine(bool fromGrid)
{
    // The line goes only once confirmed and with a row recorded, but the total is refreshed either
    // way.
    if (Prompt::ask(QStringLiteral("确认要删除当前行吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this)
        && CurrentRow >= 1)
        mTicket->removeLine(CurrentRow - 1);
    refreshTotal();
    if (fromGrid)
        setCaret(qMin(CurrentRow, mTicket->rowCount()), Col::Code);
}

// ---- Buttons ------------------------------------------------------------------------------

void Tfmlskp::RzBitBtn1Click()
{
    // Button 1 (F10) holds the ticket.
    holdTicket();
}

void Tfmlskp::RzBitBtn2Click()
{
    // Button 2 (F11) recalls a held ticket.
    recallTicket();
}

void Tfmlskp::RzBitBtn3Click()
{
    // Button 3 (F12) takes payment.
    checkout();
}

void Tfmlskp::RzBitBtn4Click()
{
    // Button 4 (F9) closes the counter.
    close();
}

void Tfmlskp::RzButton1Click()
{
    // A window of its own beside the counter, not inside the main window.
    Windows::openTool<Tfmqhdj>(fmqhdj);
}

void Tfmlskp::RzButton2Click()
{
    Windows::openSingle<Tfmcf>(fmcf);
}

// ---- Checkout -----------------------------------------------------------------------------

TicketDraft Tfmlskp::ticketDraft() const
{
    // Totals come from fields last set by `refreshTotal`, so `checkout` and `holdTicket` refresh
    // just before calling this.
    TicketDraft d;
    d.proofNo = mUi->RzLabel4->text().trimmed();
    d.date = mUi->RzStatusPane1->text();
    d.staff = mUi->RzEdit3->text();
    d.shift = mUi->ComboBox1->currentText();
    d.location = mUi->ComboBox2->currentText();
    d.cardNo = mUi->RzEdit1->text().trimmed();
    d.totalFen = TotalFen;
    d.perDoseFen = PerDoseFen;
    d.doses = mUi->RzNumericEdit1->text().toInt();
    d.doctorFeeFen = doctorFeeFen();
    d.processingFeeFen = ProcessingFeeFen;
    d.costFen = ZcbFen;
    d.source = mUi->RzComboBox1->currentText();
    d.patient = mUi->RzEdit7->text();
    d.phone = mUi->RzEdit8->text();
    d.doctor = mUi->RzComboBox3->currentText();
    d.reviewer = mUi->RzComboBox2->currentText();
    d.prescriptionNo = mUi->RzEdit10->text();
    d.operatorName = Session::current().user;
    d.minusStoresFlag = mMinusStoresFlag;
    return d;
}

void Tfmlskp::checkout()
{
    // Committing first makes the text still in an open editor count in the checks below.
    commitEditor();
    if (mUi->RzEdit3->text().isEmpty()) {
        Prompt::info(QStringLiteral("销售员不能为空"), QStringLiteral("提示"), this);
        mUi->RzEdit3->setFocus();
        return;
    }
    bool anyLine = false;
    // A negative quantity without the returns right stops checkout on that line's quantity cell.
    for (int r = 0; r < mTicket->rowCount(); ++r) {
        if (!mTicket->isPresent(r))
            continue;
        anyLine = true;
        if (mTicket->quantity(r).value_or(0) < 0 && !mayTypeMinus()) {
            Prompt::info(NoReturnRightText(), QStringLiteral("提示"), this);
            CurrentRow = r + 1;
            mUi->rzstringgrid1->setFocus();
            setCaret(CurrentRow, Col::Qty);
            return;
        }
    }
    if (!anyLine) {
        // Nothing to sell: the payment would save an empty ticket and use up its numbers.
        Prompt::info(QStringLiteral("没有零售商品，不能收款"), QStringLiteral("提示"), this);
        mUi->rzstringgrid1->setFocus();
        setCaret(1, Col::Code);
        return;
    }
    // Each line with goods needs a non-zero amount, unless its name contains "赠品"; the first zero
    // line stops checkout on its amount cell.
    for (int r = 0; r < mTicket->rowCount(); ++r) {
        if (!mTicket->isPresent(r) || mTicket->amountFen(r).value_or(0) != 0
            || mTicket->text(r, Col::Name).contains(QStringLiteral("赠品")))
            continue;
        Prompt::info(QStringLiteral("零售金额不能为０"), QStringLiteral("提示"), this);
        CurrentRow = r + 1;
        mUi->rzstringgrid1->setFocus();
        setCaret(CurrentRow, Col::Amount);
        return;
    }
    // The save moves each line's quantity times the doses: a ticket without doses (the counter
    // just reset, nothing typed since) would charge nothing and move nothing.
    if (mUi->RzNumericEdit1->text().toInt() < 1) {
        Prompt::info(QStringLiteral("请输入付数。。。"), QStringLiteral("提示"), this);
        mUi->RzNumericEdit1->setFocus();
        return;
    }
    refreshTotal();
    TicketDraft draft = ticketDraft();
    QString why;
    // If the ticket lines cannot be taken, the reason is only logged and the cashier sees a
    // general save-failure message.
    if (!draft.takeLines(*mTicket, &why)) {
        qWarning("ticket %s not taken: %s", qPrintable(draft.proofNo), qPrintable(why));
        Prompt::warning(TicketSaveFailedText(), QStringLiteral("提示"), this);
        // When no ticket is saved, `LastSavedNo` holds the counter's current ticket number.
        LastSavedNo = ticketNo();
        return;
    }
    Tfmlssk pay(draft, mUi->RzCheckBox3->isChecked(), this);
    Modal::exec(&pay);
    // The payment dialog does the saving; the third argument is the state of `RzCheckBox3`.
    if (!pay.saved()) {
        LastSavedNo = ticketNo();
        return;
    }
    LastSavedNo = pay.savedNo();
    // The reset draws a new ticket number into the label before the receipt check below compares
    // against it.
    resetAfterSave();
    // With printing on, the receipt prints unless the label already shows the saved number.
    if (mUi->RzCheckBox2->isChecked() && mUi->RzLabel4->text().trimmed() != LastSavedNo.trimmed())
        PrintRetailReceipt(this, LastSavedNo);
}

// ---- Held tickets -------------------------------------------------------------------------

void Tfmlskp::holdTicket()
{
    // Commits first so the held ticket includes what is still being typed.
    commitEditor();
    // A transferred prescription locks the counter until it is paid.
    if (!mUi->RzBitBtn1->isEnabled() || !mUi->rzstringgrid1->isEnabled())
        return;
    if (!Prompt::ask(QStringLiteral("确认要挂单吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    refreshTotal();
    TicketDraft draft = ticketDraft();
    QString why;
    // Unlike checkout, a hold shows the reason the lines could not be taken.
    if (!draft.takeLines(*mTicket, &why)) {
        Prompt::warning(why, QStringLiteral("提示"), this);
        return;
    }
    if (!reportIfFailed(HeldTickets::hold(draft), QStringLiteral("挂单失败"), this))
        return;
    // The next customer must not inherit this one's member or total.
    resetAfterSave();
}

void Tfmlskp::recallTicket()
{
    commitEditor();
    // Recalling replaces the ticket, so it is refused while any line holds goods.
    if (holdsLine()) {
        Prompt::info(QStringLiteral("当前零售单还有商品，请先收款或挂单"), QStringLiteral("提示"), this);
        return;
    }
    Tfmqd dialog(this);
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    receiveTicket(dialog.recalled());
}

void Tfmlskp::receivePrescription(const CounterTicket &ticket)
{
    // The prescription fills the counter like a recalled ticket, then the grid, the doses and the
    // hold button are locked; `resetAfterSave` unlocks them.
    receiveTicket(ticket);
    // A prescription is paid as priced: lines and doses stay as transferred until the save.
    mUi->rzstringgrid1->setEnabled(false);
    mUi->RzNumericEdit1->setReadOnly(true);
    mUi->RzBitBtn1->setEnabled(false);
    mUi->RzEdit3->setFocus();
}

bool Tfmlskp::holdsLine() const
{
    for (int r = 0; r < mTicket->rowCount(); ++r)
        if (mTicket->isPresent(r))
            return true;
    return false;
}

void Tfmlskp::receiveTicket(const CounterTicket &ticket)
{
    commitEditor();
    const int rows = int(ticket.lines.size());
    // Keeps a spare empty row after a long ticket. Example: 15 lines on an 11-row grid give 16
    // rows, while 3 lines keep max(11, current rows).
    mTicket->reset(mTicket->rowCount() < rows ? rows + 1 : qMax(11, mTicket->rowCount()));
    mUi->RzEdit1->setText(ticket.cardNo);
    mUi->RzEdit6->setText(ticket.memberName);
    // The balance shows only for a ticket with a member card.
    mUi->RzEdit2->setText(ticket.cardNo.isEmpty() ? QString() : TicketModel::numberText(ticket.memberBalance));
    if (!ticket.location.isEmpty()) {
        // A location not in the list is added so the ticket's location can be shown.
        if (mUi->ComboBox2->findText(ticket.location) < 0)
            mUi->ComboBox2->addItem(ticket.location);
        mUi->ComboBox2->setCurrentText(ticket.location);
    }
    mUi->RzEdit3->setText(ticket.staff);
    {
        // Signals are blocked so setting the doctor does not replace the ticket's own fee, set
        // below, with the doctor's listed fee.
        const QSignalBlocker doctorSignals(mUi->RzComboBox3);
        mUi->RzComboBox3->setEditText(ticket.doctor);
    }
    mUi->RzComboBox1->setEditText(ticket.source);
    mUi->RzEdit7->setText(ticket.patient);
    mUi->RzEdit8->setText(ticket.phone);
    mUi->RzComboBox2->setEditText(ticket.reviewer);
    mUi->RzEdit10->setText(ticket.prescriptionNo);
    mUi->RzNumericEdit1->setText(QString::number(ticket.doses));
    mUi->RzNumericEdit2->setText(Money::plainText(ticket.doctorFeeFen));
    // The processing fee lives only in this field and its pane; `refreshTotal` adds it to the
    // total.
    ProcessingFeeFen = ticket.processingFeeFen;
    mUi->RzStatusPane5->setText(Money::plainText(ticket.processingFeeFen));
    for (int i = 0; i < rows; ++i) {
        const CounterTicketLine &l = ticket.lines.at(i);
        // Lines are placed in the ticket's order from model row 0, with their stock, counter
        // stock, quantity, price and amount as recalled.
        mTicket->placeLine(i, l.goods, l.stock, l.frontStockQty, l.qty, l.price, l.amountFen, l.salesperson);
    }
    clearBatch();
    if (rows > 0) {
        const CounterTicketLine &last = ticket.lines.last();
        // The batch grid shows the last line's goods, with its stock row marked.
        showBatch(last.goods.spid, mLookup->frontStock(last.goods.spid), last.stock.id);
        setBatchQtyPane(last.stock.qty);
        mUi->RzStatusPane3->setText(TicketModel::numberText(last.goods.totalQty));
    }
    refreshTotal();
    // The caret goes to the first empty row after the lines.
    CurrentRow = rows + 1;
    CurrentCol = 1;
    mUi->rzstringgrid1->setFocus();
    setCaret(CurrentRow, 1);
}

void Tfmlskp::resetAfterSave()
{
    // Blocked for the whole reset, so clearing the doctor runs no fee lookup.
    const QSignalBlocker doctorSignals(mUi->RzComboBox3);
    mUi->RzEdit1->clear();
    mUi->RzEdit6->clear();
    mUi->RzEdit2->clear();
    mUi->RzComboBox3->setCurrentIndex(-1);
    mUi->RzComboBox3->setEditText(QString());
    // The open editor is closed before the reset removes its cell's contents.
    commitEditor();
    mTicket->reset(qMax(11, mTicket->rowCount()));
    TotalFen = 0;
    mUi->RzLEDDisplay1->setText(QStringLiteral("0"));
    // Each reset draws a new document number, so a held or saved ticket's number is never reused.
    mUi->RzLabel4->setText(NextDocumentNumber(QStringLiteral("LSProof")));
    mUi->RzStatusPane2->clear();
    mUi->RzStatusPane3->clear();
    mUi->RzEdit3->clear();
    clearBatch();
    // Undoes the locks a transferred prescription set.
    mUi->rzstringgrid1->setEnabled(true);
    mUi->RzNumericEdit1->setReadOnly(false);
    mUi->RzBitBtn1->setEnabled(true);
    ProcessingFeeFen = 0;
    mUi->RzStatusPane5->setText(QStringLiteral("0"));
    mUi->RzNumericEdit2->setText(QStringLiteral("0"));
    // Doses start at 0; typing in the grid sets them to 1, and checkout refuses fewer than one.
    mUi->RzNumericEdit1->setText(QStringLiteral("0"));
    PerDoseFen = 0;
    mUi->RzStatusPane4->setText(QStringLiteral("0"));
    ZcbFen = 0;
    CurrentRow = 1;
    CurrentCol = 1;
    // The caret sits at the first cell, but focus goes to the salesperson, the first field the
    // cashier fills.
    setCaret(1, 1);
    mUi->RzEdit3->setFocus();
}
