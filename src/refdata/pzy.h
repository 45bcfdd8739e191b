#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfmzy;
}

namespace CodeTree {
class CurrentNode;
}
class QModelIndex;
class QSqlQueryModel;
class QTreeWidgetItem;

// Staff and departments (职员信息): departments as a tree, the persons of the chosen department in
// the grid; persons are added, edited and deleted through Tfmzybj, departments added and renamed
// through Tfmbmlb. Opened modally: `Tfmzy w(parent); Modal::exec(&w);`
class Tfmzy : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmzy(QWidget *parent = nullptr);
    ~Tfmzy() override;

    QString NodeText;        // trimmed caption of the last clicked node
    QString NodeCode;        // number of the last clicked department
    QString NodeLevel;       // "0" adding a department, "1" adding a person or editing a department
    QString SelectedStaffNo; // number of the person row last clicked, or empty

private:
    void buildWindow();
    void listPersons(const QString &departmentCode); // empty: every person
    void RzTreeView1Click(QTreeWidgetItem *item);
    void RzDBGrid1CellClick(const QModelIndex &index);
    void RzToolButton1Click(); // 新增
    void RzToolButton2Click(); // 编辑
    void RzToolButton3Click(); // 删除

    Ui::Tfmzy *mUi;
    QSqlQueryModel *ADOQuery2;
    QTreeWidgetItem *mRoot = nullptr;
    std::unique_ptr<CodeTree::CurrentNode> mNode;
    QString mGridDepartment; // the grid's current condition
};
