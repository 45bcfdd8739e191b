/*
 * Lists staff by department. buildWindow fills the tree with the Staff categories under a root and
 * shows every person; a tree click then lists the persons of the clicked department. The grid's
 * last condition is kept in mGridDepartment, so adding, editing or deleting a person re-lists the
 * same persons. The toolbar acts on the clicked person when one is recorded, and otherwise on the
 * current node, through Tfmbmlb for departments and Tfmzybj for persons. RzToolButton4 rebuilds
 * both tree and grid.
 */
#include "refdata/pzy.h"
#include "ui_pzy.h"

#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/pbmlb.h"
#include "refdata/pzybj.h"
#include "app/codetree.h"
#include "platform/dbfailure.h"
#include "refdata/core/categorystore.h"
#include "refdata/core/staffstore.h"

#include <QSqlQueryModel>
#include <QTreeWidget>

Tfmzy::Tfmzy(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmzy), ADOQuery2(new QSqlQueryModel(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmzy"));
    mNode = std::make_unique<CodeTree::CurrentNode>(mUi->RzTreeView1, [this](QTreeWidgetItem *item) { RzTreeView1Click(item); });
    mUi->RzSplitter1->setSizes({200, 560});
    mUi->RzDBGrid1->setModel(ADOQuery2);
    connect(mUi->RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { RzTreeView1Click(item); });
    connect(mUi->RzDBGrid1, &QTableView::clicked, this, &Tfmzy::RzDBGrid1CellClick);
    connect(mUi->RzToolButton1, &QToolButton::clicked, this, &Tfmzy::RzToolButton1Click);
    connect(mUi->RzToolButton2, &QToolButton::clicked, this, &Tfmzy::RzToolButton2Click);
    connect(mUi->RzToolButton3, &QToolButton::clicked, this, &Tfmzy::RzToolButton3Click);
    connect(mUi->RzToolButton4, &QToolButton::clicked, this, &Tfmzy::buildWindow);
    connect(mUi->RzToolButton5, &QToolButton::clicked, this, &QDialog::reject);
    buildWindow();
}

Tfmzy::~Tfmzy()
{
    delete mUi;
}

void Tfmzy::buildWindow()
{
    QTreeWidget *tree = mUi->RzTreeView1;
    tree->clear();
    mRoot = new QTreeWidgetItem(tree, {QStringLiteral("部门信息")});
    for (const CategoryStore::Category &c : CategoryStore(CategoryStore::Kind::Staff).list())
        new QTreeWidgetItem(mRoot, {CodeTree::caption(c.code.trimmed(), c.name.trimmed())});
    tree->setFocus();
    tree->expandAll();
    // An empty code lists every person, matching the root as the starting node.
    listPersons(QString());
    mNode->shown();
}

void Tfmzy::listPersons(const QString &departmentCode)
{
    mGridDepartment = departmentCode;
    // The titles are set by position, so they fit only while the query returns its columns in this
    // order.
    ADOQuery2->setQuery(StaffStore().listed(departmentCode));
    const QStringList titles = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("性别"), QStringLiteral("年龄"),
                                QStringLiteral("电话"), QStringLiteral("地址"), QStringLiteral("备注")};
    for (int c = 0; c < titles.size(); ++c)
        ADOQuery2->setHeaderData(c, Qt::Horizontal, titles[c]);
}

void Tfmzy::RzTreeView1Click(QTreeWidgetItem *item)
{
    if (!item)
        return;
    mNode->shown();
    // A node click forgets the clicked person, so 编辑 then edits the department.
    SelectedStaffNo.clear();
    NodeText = item->text(0).trimmed();
    if (item == mRoot) {
        listPersons(QString());
        return;
    }
    NodeCode = CodeTree::codeOfCaption(NodeText);
    listPersons(NodeCode);
}

void Tfmzy::RzDBGrid1CellClick(const QModelIndex &index)
{
    // Column 0 is taken as the person's number; an invalid index clears it.
    SelectedStaffNo = index.isValid() ? ADOQuery2->index(index.row(), 0).data().toString() : QString();
}

void Tfmzy::RzToolButton1Click()
{
    QTreeWidgetItem *node = mNode->get();
    if (!node)
        return;
    if (node == mRoot) {
        NodeLevel = QStringLiteral("0");
        // On the root, 新增 adds a department. Tfmbmlb gets the root caption, an empty code and the
        // root node, and the grid is not re-listed.
        Tfmbmlb dialog(QString(), node->text(0).trimmed(), QString(), mRoot, this);
        Modal::exec(&dialog);
        return;
    }
    NodeLevel = QStringLiteral("1");
    // On a department node, 新增 adds a person under it. The grid is re-listed with its last
    // condition only when the editor was accepted.
    Tfmzybj editor(QString(), node->text(0).trimmed(), QString(), this);
    if (Modal::exec(&editor) == QDialog::Accepted)
        listPersons(mGridDepartment);
}

void Tfmzy::RzToolButton2Click()
{
    QTreeWidgetItem *node = mNode->get();
    if (!node)
        return;
    if (!SelectedStaffNo.isEmpty()) {
        // The editor gets NodeText, the caption of the last clicked node, and the full number read
        // from column 0.
        Tfmzybj editor(QStringLiteral("Edit"), NodeText, SelectedStaffNo, this);
        if (Modal::exec(&editor) == QDialog::Accepted)
            listPersons(mGridDepartment);
        return;
    }
    if (node == mRoot)
        return;
    NodeLevel = QStringLiteral("1");
    const QString caption = node->text(0).trimmed();
    Tfmbmlb dialog(QStringLiteral("edit"), caption, CodeTree::codeOfCaption(caption), node, this);
    Modal::exec(&dialog);
}

void Tfmzy::RzToolButton3Click()
{
    // Only persons are deleted; documents keep the person's name.
    if (SelectedStaffNo.isEmpty())
        return;
    if (!Prompt::askDefaultNo(QStringLiteral("确认删除此信息吗？"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    // The grid is re-listed and the selection dropped whether or not the delete succeeded.
    reportIfFailed(StaffStore().remove(SelectedStaffNo), QStringLiteral("删除员工失败"), this);
    listPersons(mGridDepartment);
    SelectedStaffNo.clear();
}
