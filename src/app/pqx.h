#pragma once

#include <QDialog>
#include <QList>

class QAbstractButton;
class QTreeWidgetItem;

namespace Ui {
class Tfmqx;
}

// The rights editor: which rights codes and whether retail returns each user has.
class Tfmqx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmqx(QWidget *parent = nullptr);
    ~Tfmqx() override;

    // The users id whose rights are shown; empty before a user was chosen.
    QString RightsUserId;

    // The check-tree node at a fixed index (0 to 55).
    QTreeWidgetItem *rightsNode(int index) const;

private:
    void FormShow();
    void showUser(QTreeWidgetItem *node);
    void RzBitBtn1Click();
    QString checkedCodes() const;

    Ui::Tfmqx *mUi;
    QList<QTreeWidgetItem *> mNodes; // by index
    QTreeWidgetItem *mRoot = nullptr;
};
