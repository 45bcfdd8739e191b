/*
 * Sets up the shared CategoryDialog for goods categories. The constructor works out the level and
 * code prefix from the edit mode and the node level, fills the captions, and passes the two edits
 * and two buttons to setUp, which does the checking and storing.
 */
#include "refdata/pcplb.h"
#include "ui_pcplb.h"

#include "app/codetree.h"

#include <QTreeWidget>

Tfmcplb::Tfmcplb(const QString &editMode, const QString &nodeLevel, QTreeWidgetItem *node, QWidget *parent)
    : CategoryDialog(editMode, node, parent), NodeLevel(nodeLevel), mUi(new Ui::Tfmcplb)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmcplb"));

    // Without a node the caption is empty, and so is any code taken from it.
    const QString caption = node ? node->text(0).trimmed() : QString();
    Setup setup;
    setup.kind = CategoryStore::Kind::Goods;
    setup.reportTakenCode = true;
    if (isEdit()) {
        setWindowTitle(QStringLiteral("商品类别"));
        // When renaming, the code taken from the node's caption is shown, and the level comes from
        // nodeLevel ("1" or "2").
        mUi->RzEdit1->setText(CodeTree::codeOfCaption(caption));
        setup.level = NodeLevel.toInt();
    } else if (NodeLevel == u"1") {
        mUi->Label5->setText(QStringLiteral("父类:"));
        mUi->Label3->setText(caption);
        ParentCode = CodeTree::codeOfCaption(caption);
        setup.codePrefix = ParentCode;
        setup.level = 2;
    }
    setUp(setup, mUi->RzEdit1, mUi->RzEdit2, mUi->RzBitBtn1, mUi->RzBitBtn2);
}

Tfmcplb::~Tfmcplb()
{
    delete mUi;
}
