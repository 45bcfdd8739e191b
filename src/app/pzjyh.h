#pragma once

#include <QWidget>

class QLineEdit;

namespace Ui {
class Tfmzjyh;
}

// The user editor: name, password and confirmation. It has no buttons of its own; the user
// list's "保存" and "放弃" act on it while it is open beside the list.
class Tfmzjyh : public QWidget
{
    Q_OBJECT
public:
    // `list` owns it; a rename (`renameOnly`) changes the name alone.
    Tfmzjyh(QWidget *list, bool renameOnly);
    ~Tfmzjyh() override;

    QLineEdit *nameEdit() const;
    QLineEdit *passwordEdit() const;
    QLineEdit *confirmationEdit() const;

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::Tfmzjyh *mUi;
    bool mRenameOnly;
};
