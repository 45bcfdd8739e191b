/*
 * Partner (客商) window: partner types form a tree on the left, and the partners matching the
 * clicked node fill the grid on the right. The first show builds the tree and opens the grid. A
 * tree click turns the node into a PartnerStore::Condition and reopens the grid with it. A grid
 * click records SelectedPartnerId, which 编辑 and 删除 act on; it is cleared by a tree click, by every
 * editor run and by a delete. The locate box either moves the grid to one match or fills PickSql
 * and opens the pick list in mode "ks", whose write-back is pickWriteBack.
 */
#include "refdata/pks.h"
#include "ui_pks.h"

#include "app/codetree.h"
#include "app/core/session.h"
#include "app/dataset.h"
#include "app/windows.h"
#include "platform/core/connection.h"
#include "platform/dbfailure.h"
#include "platform/hiddenbox.h"
#include "platform/prompt.h"
#include "refdata/core/partners.h"
#include "refdata/pksbj.h"

#include <QTreeWidget>

// Tracked by QPointer, so it reads null once the window is destroyed.
QPointer<Tfmks> fmks;

namespace {

const QString kRootCaption = QStringLiteral("客商信息");
// Type codes ride on the tree items under this role; the root carries none.
constexpr int kCodeRole = Qt::UserRole;

} // namespace

Tfmks::Tfmks(QWidget *parent) : QWidget(parent), mUi(new Ui::Tfmks), mGrid(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmks"));
    // Initial widths of the tree and grid; the stretch factor gives any extra width to the grid.
    mUi->RzSplitter1->setSizes({200, 700});
    mUi->RzSplitter1->setStretchFactor(1, 1);

    mGrid->setColumns({{QStringLiteral("F_ksid"), QStringLiteral("编号"), 50},
                       {QStringLiteral("f_clientname"), QStringLiteral("客商名称"), 170},
                       {QStringLiteral("f_address"), QStringLiteral("地址"), 180},
                       {QStringLiteral("F_telephone"), QStringLiteral("电话"), 105},
                       {QStringLiteral("F_linkman"), QStringLiteral("联系人"), 65},
                       {QStringLiteral("f_simplename"), QStringLiteral("助记符"), 85},
                       {QStringLiteral("f_clientstyle"), QStringLiteral("客商类型"), 70},
                       {QStringLiteral("F_postcode"), QStringLiteral("邮政编码"), 70}});
    mGrid->attach(mUi->RzDBGrid1);
    connect(mUi->RzDBGrid1, &QTableView::clicked, this, &Tfmks::RzDBGrid1CellClick);
    connect(mUi->RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { RzTreeView1Click(node); });

    connect(mUi->RzToolButton1, &QToolButton::clicked, this, &Tfmks::RzToolButton1Click);
    connect(mUi->RzToolButton2, &QToolButton::clicked, this, &Tfmks::RzToolButton2Click);
    connect(mUi->RzToolButton3, &QToolButton::clicked, this, &Tfmks::RzToolButton3Click);
    connect(mUi->RzToolButton4, &QToolButton::clicked, this, &QWidget::close);
    connect(mUi->RzEdit1, &QLineEdit::returnPressed, this, &Tfmks::RzEdit1Enter);
    HiddenBox::revealOnDoubleClick(mUi->RzToolbar1, mUi->RzCheckBox1);

    // Mode "ks" reads its rows from PickSql and writes back only the first chosen row; the third
    // function only puts a row's 编号 in the locate box, without moving the grid.
    mPickKs = PickModes::add(QStringLiteral("ks"),
                             {[this] { return PickSql; },
                              [this](Tfxd &xd, const QList<int> &rows) { return pickWriteBack(xd, rows.first()); },
                              [this](Tfxd &xd, int row) {
                                  mUi->RzEdit1->setText(xd.value(row, QStringLiteral("编号")).toString());
                              }});
    reopenSharedConnectionIfDropped();
}

Tfmks::~Tfmks()
{
    delete mUi;
}

void Tfmks::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs only when the helper reports a first show, so later shows keep the tree and
    // grid as they were left.
    if (Windows::firstShowMaximized(this, &mShown))
        FormShow();
}

void Tfmks::FormShow()
{
    // The old node and row choices refer to the tree and grid about to be rebuilt.
    NodeCode.clear();
    SelectedPartnerId.clear();
    buildTree();
    openGrid(PartnerStore::Condition{});
}

void Tfmks::buildTree()
{
    QTreeWidget *tree = mUi->RzTreeView1;
    tree->clear();
    mRoot = new QTreeWidgetItem(tree, {kRootCaption});
    QList<PartnerType> types;
    // If the types cannot be read, the failure is reported and the tree keeps just its root.
    reportIfFailed(PartnerStore().types(&types), QStringLiteral("读取客商类别失败"), this);
    for (const PartnerType &type : std::as_const(types)) {
        auto *node = new QTreeWidgetItem(mRoot, {CodeTree::caption(type.code, type.name)});
        node->setData(0, kCodeRole, type.code);
    }
    // The tree starts on its root, so 添加 works at once, as on a focused tree.
    tree->setCurrentItem(mRoot);
    tree->setFocus();
    tree->expandAll();
    // The root is current but has not been clicked, so there is no clicked caption yet.
    NodeText.clear();
}

QString Tfmks::codeOf(QTreeWidgetItem *node) const
{
    // A null node or the root gives an empty code, so 添加 on the root starts a partner without a
    // type.
    return node && node != mRoot ? node->data(0, kCodeRole).toString() : QString();
}

void Tfmks::openGrid(const PartnerStore::Condition &condition)
{
    // Kept so that reopenGrid, after an edit or delete, repeats the filter last chosen.
    mCondition = condition;
    reopenGrid();
}

void Tfmks::reopenGrid()
{
    const PickQuery q = PartnerStore::listQuery(mCondition);
    QTableView *grid = mUi->RzDBGrid1;
    // Repainting is held off while the rows load and is restored whether or not the open succeeds.
    grid->setUpdatesEnabled(false);
    const bool ok = mGrid->open(q.text, q.values);
    grid->setUpdatesEnabled(true);
    if (!ok)
        reportIfFailed(DbResult::failure(mGrid->lastError()), QStringLiteral("读取客商信息失败"), this);
}

bool Tfmks::locatePartner(qint64 id)
{
    // Searches only the rows now loaded; a partner outside the current filter gives false and the
    // grid does not move.
    for (int row = 0; row < mGrid->rowCount(); ++row) {
        if (mGrid->value(row, QStringLiteral("F_ksid")).toLongLong() == id) {
            QTableView *grid = mUi->RzDBGrid1;
            // The current cell goes to the name column of the matching row.
            const QModelIndex index = mGrid->model()->index(row, mGrid->fieldIndex(QStringLiteral("f_clientname")));
            grid->setCurrentIndex(index);
            grid->scrollTo(index);
            return true;
        }
    }
    return false;
}

void Tfmks::RzTreeView1Click(QTreeWidgetItem *node)
{
    if (!node)
        return;
    SelectedPartnerId.clear();
    NodeText = node->text(0).trimmed();
    NodeCode = codeOf(node);
    PartnerStore::Condition condition;
    // The root lists every type; any other node filters by its code.
    condition.allTypes = node == mRoot;
    condition.typeCode = NodeCode;
    // The box counts only once the user has brought it out.
    condition.withNonDrug = !mUi->RzCheckBox1->isHidden() && mUi->RzCheckBox1->isChecked();
    openGrid(condition);
}

void Tfmks::RzDBGrid1CellClick(const QModelIndex &index)
{
    // A partner without a type code is chosen like any other: otherwise it could never be
    // corrected.
    const qint64 id = index.isValid() ? mGrid->value(index.row(), QStringLiteral("F_ksid")).toLongLong() : 0;
    // An invalid index, or a row whose id reads as 0 (a null field converts to 0), leaves nothing
    // selected.
    if (id == 0)
        SelectedPartnerId.clear();
    else
        SelectedPartnerId = QString::number(id);
}

void Tfmks::RzToolButton1Click()
{
    // The node current now, whether the mouse or the keyboard made it so.
    QTreeWidgetItem *node = mUi->RzTreeView1->currentItem();
    if (!node)
        return;
    afterEditor(Tfmksbj::newPartner(codeOf(node), this));
}

void Tfmks::RzToolButton2Click()
{
    // 编辑 needs both a current tree node and a clicked partner row.
    if (!mUi->RzTreeView1->currentItem() || SelectedPartnerId.isEmpty())
        return;
    afterEditor(Tfmksbj::editPartner(SelectedPartnerId, this));
}

void Tfmks::afterEditor(int result)
{
    // However the editor closed, 编辑 needs a row clicked again.
    SelectedPartnerId.clear();
    // Only an accepted editor reloads the grid, with the remembered condition.
    if (result == QDialog::Accepted)
        reopenGrid();
}

void Tfmks::RzToolButton3Click()
{
    // Only "admin" itself deletes partners; others are not told.
    if (!Session::current().isExactAdmin() || SelectedPartnerId.isEmpty())
        return;
    // The default answer is No, so a stray Enter does not delete.
    if (!Prompt::askDefaultNo(QStringLiteral("如果发生了业务，删除此客商可能造成数据丢失，确认删除此信息吗？"),
                              QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    // The partner the user clicked, not the row the grid may have moved to since.
    if (!reportIfFailed(PartnerStore().remove(SelectedPartnerId.toLongLong()), QStringLiteral("删除客商信息失败"), this))
        return;
    SelectedPartnerId.clear();
    reopenGrid();
}

void Tfmks::RzEdit1Enter()
{
    const QString text = mUi->RzEdit1->text().trimmed();
    // The lookup covers all partners, not only the grid's filter, so a single match may not be
    // listed; locatePartner then leaves the grid where it is.
    const Partners::Lookup found = Partners::lookup(text, Partners::Filter::All, Partners::Columns::Contacts);
    if (!reportIfFailed(found.status, QStringLiteral("查询客商失败"), this))
        return;
    if (found.count == 0) {
        Prompt::plain(QStringLiteral("没有符合条件的单据"), this);
        return;
    }
    if (found.count == 1) {
        locatePartner(found.id);
        return;
    }
    // Must be set before the pick list opens, because mode "ks" reads its rows from PickSql.
    PickSql = found.pick;
    Tfxd xd(this);
    xd.PickMode = QStringLiteral("ks");
    xd.showModal();
}

PickOutcome Tfmks::pickWriteBack(Tfxd &xd, int row)
{
    const QString id = xd.value(row, QStringLiteral("编号")).toString();
    mUi->RzEdit1->setText(id);
    // Done is returned even when the partner is not in the grid and nothing moves.
    locatePartner(id.toLongLong());
    return PickOutcome::Done;
}
