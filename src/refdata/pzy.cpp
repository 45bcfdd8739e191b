#include "refdata/pzy.h"
#include "ui_pzy.h"

#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/pbmlb.h"
#include "refdata/pzybj.h"
#include "refdata/staffcodes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTreeWidget>

namespace {

// A LIKE pattern matching texts that begin with `prefix`, whatever characters it holds.
QString startsWithPattern(QString prefix)
{
    prefix.replace(u'\\', QStringLiteral("\\\\"));
    prefix.replace(u'%', QStringLiteral("\\%"));
    prefix.replace(u'_', QStringLiteral("\\_"));
    return prefix + u'%';
}

} // namespace

Tfmzy::Tfmzy(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmzy), ADOQuery2(new QSqlQueryModel(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmzy"));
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
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT F_staffno, f_staffname FROM staff WHERE length(F_staffno) = 2 ORDER BY F_staffno"));
    while (q.next())
        new QTreeWidgetItem(mRoot, {u'[' + q.value(0).toString().trimmed() + u']' + q.value(1).toString().trimmed()});
    tree->setFocus();
    tree->expandAll();
    listPersons(QString());
}

void Tfmzy::listPersons(const QString &departmentCode)
{
    mGridDepartment = departmentCode;
    QSqlQuery q;
    QString sql = QStringLiteral("SELECT F_staffno, f_staffname, F_Sex, F_AGE, f_telephone, f_address, F_Remark"
                                 " FROM staff WHERE length(F_staffno) > 2");
    if (!departmentCode.isEmpty())
        sql += QStringLiteral(" AND F_staffno LIKE ? ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY F_staffno");
    q.prepare(sql);
    if (!departmentCode.isEmpty())
        q.addBindValue(startsWithPattern(departmentCode));
    q.exec();
    ADOQuery2->setQuery(std::move(q));
    const QStringList titles = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("性别"), QStringLiteral("年龄"),
                                QStringLiteral("电话"), QStringLiteral("地址"), QStringLiteral("备注")};
    for (int c = 0; c < titles.size(); ++c)
        ADOQuery2->setHeaderData(c, Qt::Horizontal, titles[c]);
}

void Tfmzy::RzTreeView1Click(QTreeWidgetItem *item)
{
    if (!item)
        return;
    SelectedStaffNo.clear();
    NodeText = item->text(0).trimmed();
    if (item == mRoot) {
        listPersons(QString());
        return;
    }
    NodeCode = StaffCodes::codeOfCaption(NodeText);
    listPersons(NodeCode);
}

void Tfmzy::RzDBGrid1CellClick(const QModelIndex &index)
{
    SelectedStaffNo = index.isValid() ? ADOQuery2->index(index.row(), 0).data().toString() : QString();
}

void Tfmzy::RzToolButton1Click()
{
    QTreeWidgetItem *node = mUi->RzTreeView1->currentItem();
    if (!node)
        return;
    if (node == mRoot) {
        NodeLevel = QStringLiteral("0");
        Tfmbmlb dialog(QString(), node->text(0).trimmed(), QString(), mRoot, this);
        Modal::exec(&dialog);
        return;
    }
    NodeLevel = QStringLiteral("1");
    Tfmzybj editor(QString(), node->text(0).trimmed(), QString(), this);
    if (Modal::exec(&editor) == QDialog::Accepted)
        listPersons(mGridDepartment);
}

void Tfmzy::RzToolButton2Click()
{
    QTreeWidgetItem *node = mUi->RzTreeView1->currentItem();
    if (!node)
        return;
    if (!SelectedStaffNo.isEmpty()) {
        Tfmzybj editor(QStringLiteral("Edit"), NodeText, SelectedStaffNo, this);
        if (Modal::exec(&editor) == QDialog::Accepted)
            listPersons(mGridDepartment);
        return;
    }
    if (node == mRoot)
        return;
    NodeLevel = QStringLiteral("1");
    const QString caption = node->text(0).trimmed();
    Tfmbmlb dialog(QStringLiteral("edit"), caption, StaffCodes::codeOfCaption(caption), node, this);
    Modal::exec(&dialog);
}

void Tfmzy::RzToolButton3Click()
{
    // Only persons are deleted; documents keep the person's name.
    if (SelectedStaffNo.isEmpty())
        return;
    if (!Prompt::ask(QStringLiteral("确认删除此信息吗？"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM staff WHERE F_staffno = ?"));
    q.addBindValue(SelectedStaffNo);
    if (!q.exec())
        Prompt::error(q.lastError().text(), QStringLiteral("错误"), this);
    listPersons(mGridDepartment);
    SelectedStaffNo.clear();
}
