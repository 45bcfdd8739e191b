#pragma once

#include "platform/apphooks.h"

#include <QList>
#include <QWidget>

class QDataWidgetMapper;
class QFrame;
class QLineEdit;
class QSqlTableModel;
class QTableView;
class QToolButton;

namespace Ui {
class Tfmbase_edit;
}

// Base of the windows that edit the rows of one small table: a toolbar "新增&N", "编辑&E",
// "删除&D", "保存&S", "取消&U", the grid QLDBGrid1 and the edit panel RzPanel3.
// A descendant hands its table to setDataSet() and puts its edits on the panel with
// addPanelField(); the buttons then work on that table. It is a child window of the main
// window and is deleted when closed.
//
// Browse state: 新增, 编辑, 删除 enabled; the panel shows the current row read-only.
// Edit state (after 新增 or 编辑): 保存, 取消 enabled; the panel edits the row and the grid
// waits. A save the database refuses is reported and the row stays in edit state.
class Tfmbase_edit : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmbase_edit(QWidget *parent = nullptr);
    ~Tfmbase_edit() override;

    bool isEditing() const { return mEditing; }

protected:
    // The table the grid shows and the buttons act on (edit strategy: manual submit). The
    // window does not own it unless it is its child.
    void setDataSet(QSqlTableModel *table);
    QSqlTableModel *dataSet() const { return mTable; }
    // A data-aware edit on the panel for `field`, under `label`.
    void addPanelField(const QString &label, QWidget *editor, const QString &field);
    // A data-aware edit for a number column: it takes digits and one "." as typed, and the save
    // refuses a text the one number rule does not read (NumberText::parse, no sign), with
    // "输入格式错误", storing nothing.
    void addPanelNumber(const QString &label, QLineEdit *editor, const QString &field);
    QDataWidgetMapper *mapper() const { return mMapper; }

    // The buttons. A descendant that does more calls the base first.
    virtual void appendRecord(); // 新增&N
    virtual void editRecord();   // 编辑&E
    virtual void deleteRecord(); // 删除&D
    virtual void postRecord();   // 保存&S
    virtual void cancelRecord(); // 取消&U

    QTableView *QLDBGrid1() const;
    QFrame *RzPanel3() const;
    QToolButton *RzToolButton1() const;
    QToolButton *RzToolButton2() const;
    QToolButton *RzToolButton3() const;
    QToolButton *RzToolButton4() const;
    QToolButton *RzToolButton5() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setEditState(bool editing);
    void focusPanel();
    void browseFromGrid();
    int currentRow() const;
    void emptyTextToNull(int row);
    bool numbersReadable();

    Ui::Tfmbase_edit *mUi;
    QSqlTableModel *mTable = nullptr;
    QDataWidgetMapper *mMapper;
    bool mEditing = false;
    QList<QLineEdit *> mNumberEdits;
    AppHooks mHooks; // last: ends before the members above go
};
