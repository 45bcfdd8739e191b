#pragma once

#include "refdata/categorydialog.h"

namespace Ui {
class Tfmbmlb;
}

class QTreeWidgetItem;

// The department dialog of the staff window: a new department (2-character number) under the
// tree's root, or a new name for an existing one.
class Tfmbmlb : public CategoryDialog
{
    Q_OBJECT
public:
    // editMode "edit": rename the department `number` whose tree node is `node`; empty: a new
    // department whose node goes under `node` (the root). `category` is the caption shown as
    // 当前类别.
    Tfmbmlb(const QString &editMode, const QString &category, const QString &number, QTreeWidgetItem *node,
            QWidget *parent = nullptr);
    ~Tfmbmlb() override;

private:
    Ui::Tfmbmlb *mUi;
};
