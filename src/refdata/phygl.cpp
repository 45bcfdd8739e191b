/*
 * Member management: a tree of member categories, the members of the clicked category in
 * RzDBGrid1, and the chosen member's sale tickets in QLDBGrid1 with sums. SelectedCardNo is set by
 * clicking a member row and is what 编辑, 删除, the ticket list and the point buttons act on. NodeCode
 * and NodeText come from the clicked tree node and give the category for new members and category
 * edits. Most actions open a modal dialog and then call reloadMembers, which lists the same
 * category again and looks the selected card up again. Binding a ticket's points and replacing a
 * card use the two panels RzPanel1 and RzPanel2 through MemberPoints.
 */
#include "refdata/phygl.h"
#include "ui_phygl.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "app/codetree.h"
#include "app/core/services.h"
#include "app/core/session.h"
#include "app/windows.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "refdata/core/memberpoints.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/hyglfm.h"
#include "refdata/members.h"
#include "refdata/phybj.h"
#include "refdata/phyjf.h"
#include "refdata/categorydialog.h"
#include "refdata/phylb.h"
#include "refdata/ppljf.h"
#include "refdata/phyxfmx.h"
#include "refdata/core/categorystore.h"
#include "refdata/core/membersearch.h"
#include "refdata/core/memberstore.h"
#include "platform/core/numbertext.h"

#include <QTreeWidget>

namespace {

// The caption of the tree's single top node. It stands for all members and is not a stored
// category.
const QString kRootCaption = QStringLiteral("会员类别");

// The node the user selected; a node that is only current (the tree took the focus) is not.
QTreeWidgetItem *selectedNode(QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    // With no selected item, actedNode returns null and the tree buttons do nothing.
    return selected.isEmpty() ? nullptr : selected.first();
}

} // namespace

QTreeWidgetItem *Tfmhygl::actedNode()
{
    // A node only current is not acted on; a selected one is, however it was reached.
    return selectedNode(mUi->RzTreeView1) ? mNode->get() : nullptr;
}

Tfmhygl::Tfmhygl(QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmhygl), mMembers(new DataSet(this)), mTickets(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmhygl"));
    // Created after setupUi, because it needs the tree that the form has just built.
    mNode = std::make_unique<CodeTree::CurrentNode>(mUi->RzTreeView1, [this](QTreeWidgetItem *item) { RzTreeView1Click(item); });
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // As large as the main window lets it: the tickets of the first member clicked and a
    // filtered list then show without the window changing its size under the mouse.
    if (const QWidget *main = Windows::mainWindow())
        resize(main->size());
    // Pixel sizes: tree 180 and right side 900, members 380 above tickets 200.
    mUi->RzSplitter1->setSizes({180, 900});
    mUi->RzSplitter2->setSizes({380, 200});

    // Columns without a width use the DataSet's default width.
    mMembers->setColumns({{QStringLiteral("cardno"), QStringLiteral("卡号")},
                          {QStringLiteral("name"), QStringLiteral("姓名")},
                          {QStringLiteral("phone"), QStringLiteral("电话")},
                          {QStringLiteral("address"), QStringLiteral("地址"), 140},
                          {QStringLiteral("sj"), QStringLiteral("手机")},
                          {QStringLiteral("bh"), QStringLiteral("卡号")},
                          {QStringLiteral("xfje"), QStringLiteral("消费额")},
                          {QStringLiteral("userflag"), QStringLiteral("状态"), 50},
                          {QStringLiteral("health"), QStringLiteral("出生日期")},
                          {QStringLiteral("medrequ"), QStringLiteral("病类")}});
    mMembers->attach(mUi->RzDBGrid1);
    mTickets->setColumns({{QStringLiteral("F_proofNo"), QStringLiteral("单号"), 110},
                          {QStringLiteral("F_Date"), QStringLiteral("日期")},
                          {QStringLiteral("F_Time"), QStringLiteral("时间")},
                          {QStringLiteral("F_Staff"), QStringLiteral("销售员")},
                          {QStringLiteral("F_Operator"), QStringLiteral("收款人")},
                          {QStringLiteral("F_Money"), QStringLiteral("金额")},
                          {QStringLiteral("F_Profit"), QStringLiteral("积分")},
                          {QStringLiteral("F_PayStyle"), QStringLiteral("付款方式")}});
    mTickets->attach(mUi->QLDBGrid1);
    GridFooter *footer = mUi->QLDBGrid1Footer;
    footer->attach(mUi->QLDBGrid1, mTickets);
    // The card-number column shows 合计 at the foot, and the money and points columns show their
    // sums over the loaded tickets.
    footer->setFooter(QStringLiteral("F_proofNo"), GridFooter::Kind::Text, QStringLiteral("合计"));
    footer->setFooter(QStringLiteral("F_Money"), GridFooter::Kind::Sum);
    footer->setFooter(QStringLiteral("F_Profit"), GridFooter::Kind::Sum);

    connect(mUi->RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { RzTreeView1Click(item); });
    // Connected before connectPoints adds its own clicked handler. Qt calls them in connection
    // order, so setSelectedCard runs first.
    connect(mUi->RzDBGrid1, &QTableView::clicked, this, &Tfmhygl::RzDBGrid1CellClick);
    connect(mUi->RzDBGrid1, &QTableView::doubleClicked, this, &Tfmhygl::RzDBGrid1DblClick);
    connect(mUi->RzToolButton1, &QToolButton::clicked, this, &Tfmhygl::RzToolButton1Click);
    connect(mUi->RzToolButton2, &QToolButton::clicked, this, &Tfmhygl::RzToolButton2Click);
    connect(mUi->RzToolButton3, &QToolButton::clicked, this, &Tfmhygl::RzToolButton3Click);
    connect(mUi->RzToolButton4, &QToolButton::clicked, this, &QDialog::reject);
    connect(mUi->RzToolButton5, &QToolButton::clicked, this, &Tfmhygl::RzToolButton5Click);
    connect(mUi->RzToolButton9, &QToolButton::clicked, this, &Tfmhygl::RzToolButton9Click);
    connect(mUi->RzToolButton11, &QToolButton::clicked, this, &Tfmhygl::RzToolButton11Click);
    connectPoints();

    QTableView *grid = mUi->RzDBGrid1;
    // Each button gives a function from the current row and the row count to a target row, and the
    // result is clamped to the rows present. For example, with 5 rows 下一条 on row 4 asks for 5 and
    // stays on 4. With no current index, row 0 is taken.
    const auto moveTo = [this, grid](auto row) {
        return [this, grid, row] {
            const int count = mMembers->rowCount();
            if (count == 0)
                return;
            const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
            // selectRow does not emit clicked, so these buttons move the highlight without
            // changing SelectedCardNo or the tickets.
            grid->selectRow(qBound(0, row(current, count), count - 1));
        };
    };
    connect(mUi->nbFirst, &QToolButton::clicked, this, moveTo([](int, int) { return 0; }));
    connect(mUi->nbPrior, &QToolButton::clicked, this, moveTo([](int r, int) { return r - 1; }));
    connect(mUi->nbNext, &QToolButton::clicked, this, moveTo([](int r, int) { return r + 1; }));
    connect(mUi->nbLast, &QToolButton::clicked, this, moveTo([](int, int n) { return n - 1; }));

    EnterFocus::onEnter(mUi->RzEdit1, [this] { RzEdit1Enter(); });
    // The pick mode reads PickSql at the time of the pick, so RzEdit1Enter fills it just before
    // opening the pick dialog. The chosen row's 编号 goes into RzEdit1.
    mPickMode = PickModes::add(QStringLiteral("yyhy"),
                               {[this] { return PickSql; },
                                [this](Tfxd &xd, const QList<int> &rows) {
                                    mUi->RzEdit1->setText(xd.value(rows.first(), QStringLiteral("编号")).toString());
                                    return PickOutcome::Done;
                                },
                                {}});
    FormShow();
}

Tfmhygl::~Tfmhygl()
{
    delete mUi;
}

void Tfmhygl::FormShow()
{
    // Showing the window starts over with no member and no category chosen.
    SelectedCardNo.clear();
    NodeCode.clear();
    QTreeWidget *tree = mUi->RzTreeView1;
    tree->clear();
    // The tree owns the root item. mRoot is only a pointer to it, and tree->clear() on a later
    // FormShow deletes it.
    mRoot = new QTreeWidgetItem(tree, {kRootCaption});
    for (const CategoryStore::Category &c : CategoryStore(CategoryStore::Kind::Member).list())
        new QTreeWidgetItem(mRoot, {CodeTree::caption(c.code, c.name)});
    NodeText.clear();
    // The empty category lists every member, as a click on the root does.
    listMembers(QString());
    tree->setFocus();
    tree->expandAll();
    mNode->shown();
}

void Tfmhygl::listMembers(const QString &categoryCode)
{
    // Remembered so that reloadMembers can list the same category again after an edit.
    mGridCategory = categoryCode;
    const PickQuery query = MemberStore::list(categoryCode);
    // The grid is not repainted while the data set is reopened.
    mUi->RzDBGrid1->setUpdatesEnabled(false);
    if (!mMembers->open(query.text, query.values))
        reportIfFailed(DbResult::failure(mMembers->lastError()), QStringLiteral("读取会员失败"), this);
    mUi->RzDBGrid1->setUpdatesEnabled(true);
}

void Tfmhygl::reloadMembers()
{
    listMembers(mGridCategory);
    // The member clicked before stays the one 编辑 and 删除 act on, and stays marked.
    if (!SelectedCardNo.isEmpty() && !locateCard(SelectedCardNo))
        setSelectedCard(QString());
}

void Tfmhygl::setSelectedCard(const QString &cardNo)
{
    SelectedCardNo = cardNo;
    // Both a card number and an open member list are needed. Otherwise the ticket list is closed
    // and the card buttons are disabled.
    const bool member = !cardNo.isEmpty() && mMembers->isOpen();
    mUi->RzToolButton7->setEnabled(member);
    // Button 8 is enabled here for any member, and updatePointButtons then narrows it to enabled
    // cards.
    mUi->RzToolButton8->setEnabled(member);
    if (!member) {
        mTickets->close();
        return;
    }
    const PickQuery tickets = MemberStore::tickets(cardNo);
    if (!mTickets->open(tickets.text, tickets.values))
        reportIfFailed(DbResult::failure(mTickets->lastError()), QStringLiteral("读取会员消费记录失败"), this);
}

void Tfmhygl::RzTreeView1Click(QTreeWidgetItem *item)
{
    if (!item)
        return;
    mNode->shown();
    // NodeText is also set for the root. RzToolButton2Click only uses it for a category node.
    NodeText = item->text(0).trimmed();
    // The member clicked last stays the one 编辑 and 删除 act on, whatever list is shown.
    if (item == mRoot) {
        listMembers(QString());
        return;
    }
    // The code comes back out of the caption that FormShow built.
    NodeCode = CodeTree::codeOfCaption(NodeText);
    listMembers(NodeCode);
}

void Tfmhygl::RzDBGrid1CellClick(const QModelIndex &index)
{
    // A click outside the rows gives an invalid index and clears the chosen member and its
    // tickets.
    setSelectedCard(index.isValid() ? mMembers->value(index.row(), QStringLiteral("cardno")).toString() : QString());
}

void Tfmhygl::RzDBGrid1DblClick()
{
    const QModelIndex current = mUi->RzDBGrid1->currentIndex();
    if (!current.isValid())
        return;
    const QString cardNo = mMembers->value(current.row(), QStringLiteral("cardno")).toString();
    if (cardNo.isEmpty())
        return;
    editMember(cardNo);
    // After editing, no member is chosen any more, so 编辑 and 删除 fall back to the category until a
    // row is clicked.
    setSelectedCard(QString());
}

bool Tfmhygl::isCategoryNode(QTreeWidgetItem *node) const
{
    // The root stands for all members and cannot be renamed or deleted as a category.
    return node && node != mRoot;
}

void Tfmhygl::RzToolButton1Click()
{
    QTreeWidgetItem *node = actedNode();
    if (!node)
        return;
    // On the root, 新增 adds a member category. On a category node, it adds a member to that
    // category.
    if (node == mRoot) {
        Tfmhylb dialog(QString(), QString(), node, this);
        Modal::exec(&dialog);
        return;
    }
    Tfmhybj editor(QString(), QString(), NodeCode, this);
    // The list is reloaded only when the editor saved.
    if (Modal::exec(&editor) == QDialog::Accepted)
        reloadMembers();
}

void Tfmhygl::RzToolButton2Click()
{
    QTreeWidgetItem *node = actedNode();
    if (!isCategoryNode(node))
        return;
    // With no member chosen, 编辑 renames the selected category. With a member chosen, it edits that
    // member.
    if (SelectedCardNo.isEmpty()) {
        Tfmhylb dialog(QStringLiteral("edit"), CodeTree::codeOfCaption(NodeText), node, this);
        Modal::exec(&dialog);
        return;
    }
    editMember(SelectedCardNo);
    setSelectedCard(QString());
}

void Tfmhygl::editMember(const QString &cardNo)
{
    Tfmhybj editor(QStringLiteral("edit"), cardNo, NodeCode, this);
    if (Modal::exec(&editor) == QDialog::Accepted)
        reloadMembers();
}

void Tfmhygl::RzToolButton3Click()
{
    QTreeWidgetItem *node = actedNode();
    if (!node)
        return;
    // A chosen member is deleted first, even while a category is selected. The category itself is
    // deleted only when no member is chosen.
    if (!SelectedCardNo.isEmpty()) {
        if (!Prompt::askDefaultNo(QStringLiteral("确认删除此信息吗？"), QStringLiteral("提示"), PromptService::Icon::Question, this))
            return;
        // A failed delete is reported, but the selection is still cleared and the list reloaded.
        reportIfFailed(MemberStore().remove(SelectedCardNo), QStringLiteral("删除会员失败"), this);
        setSelectedCard(QString());
        reloadMembers();
        return;
    }
    if (!isCategoryNode(node))
        return;
    // The tree now highlights a neighbour: the grid shows its members.
    if (deleteCategoryNode(CategoryStore::Kind::Member, node, 1, this))
        mNode->get();
}

void Tfmhygl::RzToolButton5Click()
{
    const QString fileName = AskExportFileName(this);
    if (fileName.isEmpty())
        return;
    ExportGridToExcel(mUi->RzDBGrid1, fileName);
}

void Tfmhygl::RzToolButton9Click()
{
    const QModelIndex current = mUi->RzDBGrid1->currentIndex();
    // Details follow the grid's current row, not SelectedCardNo, so a row reached with the
    // navigation buttons works as well.
    if (!mMembers->isOpen() || !current.isValid())
        return;
    const QString cardNo = mMembers->value(current.row(), QStringLiteral("cardno")).toString().trimmed();
    if (cardNo.isEmpty())
        return;
    Tfmhyxfmx details(cardNo, this);
    Modal::exec(&details);
}

void Tfmhygl::RzToolButton11Click()
{
    Thyglfm filter(this);
    Modal::exec(&filter);
}

void Tfmhygl::RzEdit1Enter()
{
    const QString t = mUi->RzEdit1->text().trimmed();
    // The search covers every member, not just the category shown in the grid.
    const MemberSearch::Answer found = MemberSearch::find(t, MemberSearch::Scope::All);
    if (!reportIfFailed(found.status, QStringLiteral("查询会员失败"), this))
        return;
    if (found.count == 0) {
        Members::plainMessage(QStringLiteral("没有符合条件的单据"), this);
        return;
    }
    // A member found without doubt is the one shown, not another card that merely begins with
    // the typed text.
    if (found.count == 1) {
        // locateCard only searches the rows now listed, so a member of another category is found
        // but not highlighted.
        locateCard(found.member.cardNo);
        return;
    }
    // The pick dialog lists the members that match the typed text. Its 编号 column is what the pick
    // mode writes back into RzEdit1.
    PickSql = MemberSearch::pick(t, MemberSearch::Scope::All,
                                 QStringLiteral("cardno AS 编号, name AS 名称, phone AS 电话, address AS 地址"),
                                 QStringLiteral("cardno"));
    Tfxd xd(this);
    xd.PickMode = QStringLiteral("yyhy");
    // When a member is picked, RzEdit1 now holds that card number.
    if (xd.showModal() == QDialog::Accepted) {
        locateCard(mUi->RzEdit1->text());
        return;
    }
    // When the pick is cancelled, the first listed card that begins with the typed text is
    // highlighted.
    locateCardPrefix(t);
}

bool Tfmhygl::locateCard(const QString &cardNo)
{
    const QString wanted = cardNo.trimmed();
    for (int r = 0; r < mMembers->rowCount(); ++r) {
        // Both sides are trimmed and compared without regard to case. The first match wins.
        if (mMembers->value(r, QStringLiteral("cardno")).toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            // Only the highlight moves. SelectedCardNo and the tickets change only through a click
            // or through setSelectedCard.
            mUi->RzDBGrid1->selectRow(r);
            return true;
        }
    }
    return false;
}

void Tfmhygl::locateCardPrefix(const QString &prefix)
{
    for (int r = 0; r < mMembers->rowCount(); ++r) {
        // The prefix is the already trimmed search text. When no card matches, the grid is left as
        // it was.
        if (mMembers->value(r, QStringLiteral("cardno")).toString().trimmed().startsWith(prefix, Qt::CaseInsensitive)) {
            mUi->RzDBGrid1->selectRow(r);
            return;
        }
    }
}

void Tfmhygl::connectPoints()
{
    // After the click that selects the member, so the buttons follow the row just clicked.
    connect(mUi->RzDBGrid1, &QTableView::clicked, this, &Tfmhygl::updatePointButtons);
    connect(mUi->RzToolButton6, &QToolButton::clicked, this, &Tfmhygl::RzToolButton6Click);
    connect(mUi->RzToolButton7, &QToolButton::clicked, this, &Tfmhygl::RzToolButton7Click);
    connect(mUi->RzToolButton8, &QToolButton::clicked, this, &Tfmhygl::RzToolButton8Click);
    connect(mUi->RzToolButton10, &QToolButton::clicked, this, &Tfmhygl::RzToolButton10Click);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmhygl::RzBitBtn1Click);
    // The cancel buttons only hide their panels. Whatever was typed is cleared the next time the
    // panel is opened.
    connect(mUi->RzBitBtn2, &QPushButton::clicked, mUi->RzPanel1, &QWidget::hide);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmhygl::RzBitBtn3Click);
    connect(mUi->RzBitBtn4, &QPushButton::clicked, mUi->RzPanel2, &QWidget::hide);
}

void Tfmhygl::updatePointButtons()
{
    // A disabled card keeps its points history but cannot be replaced again.
    const bool member = !SelectedCardNo.isEmpty() && mMembers->isOpen();
    // Replacing a card is allowed only for the chosen member when the current row's userflag,
    // trimmed, is "0".
    mUi->RzToolButton8->setEnabled(member && currentMemberValue(QStringLiteral("userflag")).toString().trimmed() == u"0");
}

QVariant Tfmhygl::currentMemberValue(const QString &field) const
{
    const QModelIndex current = mUi->RzDBGrid1->currentIndex();
    // An empty QVariant turns into an empty string, which callers treat as no member.
    if (!mMembers->isOpen() || !current.isValid())
        return {};
    return mMembers->value(current.row(), field);
}

void Tfmhygl::RzToolButton6Click()
{
    const QString cardNo = currentMemberValue(QStringLiteral("cardno")).toString();
    if (cardNo.isEmpty())
        return;
    // The points are passed as display text made from the xfje column.
    Tfmhyjf redemption(cardNo, currentMemberValue(QStringLiteral("name")).toString(),
                       NumberText::display(currentMemberValue(QStringLiteral("xfje"))), this);
    Modal::exec(&redemption);
    // The list is reloaded whether or not the dialog saved anything, since it may have changed the
    // points.
    reloadMembers();
    updatePointButtons();
}

void Tfmhygl::RzToolButton7Click()
{
    mUi->RzPanel1->show();
    mUi->RzEdit2->clear();
    mUi->RzEdit2->setFocus();
}

void Tfmhygl::RzBitBtn1Click()
{
    // The card comes from the grid's current row. The panel was opened for the member chosen at
    // that time.
    const QString cardNo = currentMemberValue(QStringLiteral("cardno")).toString().trimmed();
    if (cardNo.isEmpty())
        return;
    // Looks up a ticket by the typed number that has no member's points on it yet.
    const MemberPoints::UnboundTicket ticket = MemberPoints::findUnboundTicket(mUi->RzEdit2->text().trimmed());
    if (!reportIfFailed(ticket.result, QStringLiteral("查找零售单失败"), this))
        return;
    const auto notFound = [this] {
        Members::plainMessage(QStringLiteral("单号不存在或该单已有会员积分"), this);
        mUi->RzEdit2->setFocus();
    };
    if (!ticket.found) {
        notFound();
        return;
    }
    // moneyFen is in fen and is converted to Money before it is formatted for the question.
    if (!Prompt::askDefaultNo(QStringLiteral("确认要给") + cardNo + QStringLiteral("增加积分")
                                  + NumberText::plain(Money::fromFen(ticket.moneyFen)) + QStringLiteral("吗？"),
                              QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    const MemberPoints::Outcome r = MemberPoints::bindTicket(cardNo, ticket.proofNo);
    if (r.status == MemberPoints::Status::Refused) {
        // Bound by another workstation since it was looked up.
        notFound();
        return;
    }
    // A result that is neither refused nor done becomes a failure with the store's reason.
    if (!reportIfFailed(r.done() ? DbResult::success() : DbResult::failure(r.reason), QStringLiteral("数据更新失败"), this))
        return;
    Members::plainMessage(QStringLiteral("数据更新成功"), this);
    reloadMembers();
    setSelectedCard(SelectedCardNo); // the ticket list shows the ticket just bound
    updatePointButtons();
    mUi->RzPanel1->hide();
}

void Tfmhygl::RzToolButton8Click()
{
    // RzBitBtn3Click reads the old card back from this pane, so the panel works only after this
    // button has filled it.
    mUi->RzStatusPane1->setText(currentMemberValue(QStringLiteral("cardno")).toString());
    mUi->RzStatusPane2->setText(currentMemberValue(QStringLiteral("name")).toString());
    mUi->RzStatusPane3->setText(NumberText::display(currentMemberValue(QStringLiteral("xfje"))));
    mUi->RzPanel2->show();
    mUi->RzEdit3->clear();
    mUi->RzEdit3->setFocus();
}

void Tfmhygl::RzBitBtn3Click()
{
    const QString newCard = mUi->RzEdit3->text().trimmed();
    if (newCard.isEmpty())
        return;
    // A card number that is already in use is refused before the user is asked to confirm.
    if (MemberPoints::memberExists(newCard)) {
        Members::plainMessage(QStringLiteral("会员卡号已存在。。。"), this);
        mUi->RzEdit3->setFocus();
        return;
    }
    const QString oldCard = mUi->RzStatusPane1->text().trimmed();
    if (!Prompt::askDefaultNo(QStringLiteral("确认要将") + oldCard + QStringLiteral("换为") + newCard + QStringLiteral("吗？"),
                              QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    // The replacement is recorded with the server's date and the logged-in user.
    const MemberPoints::Outcome r = MemberPoints::replaceCard(oldCard, newCard, ServerDateText(), Session::current().user);
    if (!r.done()) {
        qWarning("card replacement failed: %s", qPrintable(r.reason));
        Members::plainMessage(QStringLiteral("保存失败！！"), this);
        return;
    }
    // If the old card number is no longer listed, reloadMembers drops the selection and closes its
    // tickets.
    reloadMembers();
    updatePointButtons();
    mUi->RzPanel2->hide();
    Members::plainMessage(QStringLiteral("保存成功！！"), this);
}

void Tfmhygl::RzToolButton10Click()
{
    Tfmpljf clearing(this);
    Modal::exec(&clearing);
    // The list is reloaded after the points clearing dialog, whatever it did.
    reloadMembers();
    updatePointButtons();
}
