/*
 * Editor for a staff department built on CategoryDialog. It shows the category text, puts the
 * number in its edit when editing, and hands the number and name edits and both buttons to setUp
 * for the staff kind.
 */
#include "refdata/pbmlb.h"
#include "ui_pbmlb.h"

Tfmbmlb::Tfmbmlb(const QString &editMode, const QString &category, const QString &number, QTreeWidgetItem *node,
                 QWidget *parent)
    : CategoryDialog(editMode, node, parent), mUi(new Ui::Tfmbmlb)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmbmlb"));
    mUi->Label3->setText(category);
    if (isEdit())
        mUi->RzEdit1->setText(number);
    Setup setup;
    setup.kind = CategoryStore::Kind::Staff;
    // Editing asks for the name again: the name edit starts empty.
    setup.reloadName = false;
    setUp(setup, mUi->RzEdit1, mUi->RzEdit2, mUi->RzBitBtn1, mUi->RzBitBtn2);
}

Tfmbmlb::~Tfmbmlb()
{
    delete mUi;
}
