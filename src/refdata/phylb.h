#pragma once

#include "refdata/categorydialog.h"

namespace Ui {
class Tfmhylb;
}

class QTreeWidgetItem;

// The member category dialog (会员类别): a new category under the tree's root, or a new name
// for an existing one. On success the tree shows the change.
class Tfmhylb : public CategoryDialog
{
    Q_OBJECT
public:
    // editMode "edit": rename the category `code` whose tree node is `node` (the code cannot be
    // changed); empty: a new category whose node goes under `node`.
    Tfmhylb(const QString &editMode, const QString &code, QTreeWidgetItem *node, QWidget *parent = nullptr);
    ~Tfmhylb() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::Tfmhylb *mUi;
};
