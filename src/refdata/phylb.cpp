#include "refdata/phylb.h"
#include "ui_phylb.h"

#include <QKeyEvent>

Tfmhylb::Tfmhylb(const QString &editMode, const QString &code, QTreeWidgetItem *node, QWidget *parent)
    : CategoryDialog(editMode, node, parent), mUi(new Ui::Tfmhylb)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmhylb"));
    if (isEdit())
        mUi->RzEdit1->setText(code);
    Setup setup;
    setup.kind = CategoryStore::Kind::Member;
    setup.fixedWidthCode = false;
    setUp(setup, mUi->RzEdit1, mUi->RzEdit2, mUi->RzBitBtn1, mUi->RzBitBtn2);
}

Tfmhylb::~Tfmhylb()
{
    delete mUi;
}

bool Tfmhylb::eventFilter(QObject *watched, QEvent *event)
{
    // A code has at most two characters: once it has two, typed keys are dropped, Backspace
    // too; the Delete key still removes characters, and Enter still moves on.
    if (watched == mUi->RzEdit1 && event->type() == QEvent::KeyPress && mUi->RzEdit1->text().size() >= 2) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Backspace:
            return true;
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            break;
        default:
            if (!key->text().isEmpty())
                return true;
        }
    }
    return CategoryDialog::eventFilter(watched, event);
}
