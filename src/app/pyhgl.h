#pragma once

#include "app/core/users.h"

#include <QDialog>
#include <QPointer>

class Tfmzjyh;

namespace Ui {
class Tfmyhgl;
}

// The user list: add, rename and delete users.
class Tfmyhgl : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmyhgl(QWidget *parent = nullptr);
    ~Tfmyhgl() override;

    // Fills the grid with the users in the order given: number, name and, for the password,
    // a fixed mask.
    void listShow(const QList<Users::Record> &users);

    // "0" while a new user is entered, "1" while a name is changed.
    QString EditMode;
    // The users id of the row last selected (0: none) and its grid row.
    int SelectedUserId = 0;
    int SelectedUserRow = -1;

    Tfmzjyh *editor() const;

private:
    void FormShow();
    void selectRow(int row);
    void setEntryState(bool entry);
    void openEditor(const QString &caption);
    void RzToolButton1Click(); // 新增
    void RzToolButton2Click(); // 修改
    void RzToolButton3Click(); // 删除
    void RzToolButton4Click(); // 保存
    void RzToolButton5Click(); // 放弃
    void refill();

    Ui::Tfmyhgl *mUi;
    QPointer<Tfmzjyh> mEditor;
};
