/*
 * Holds what the category dialogs share, and the deletion of a category node. A dialog builds its
 * form and then calls setUp(), which wires the buttons, watches the code edit and fills the fields
 * for a new or an edited category. save() checks the code and name, writes through CategoryStore,
 * and changes the tree node only once the store has succeeded. deleteCategoryNode() checks
 * emptiness, asks the user, and removes the node only after the row is gone.
 */
#include "refdata/categorydialog.h"

#include "app/codetree.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"
#include "refdata/fieldexit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

namespace {

const QString kCheckCaption = QStringLiteral("系统提示信息");

} // namespace

CategoryDialog::CategoryDialog(const QString &editMode, QTreeWidgetItem *node, QWidget *parent)
    : QDialog(parent), EditMode(editMode), mNode(node)
{
}

CategoryDialog::~CategoryDialog() = default;

// setUp() must run once after the form exists: fullCode(), save() and the event filter all use
// mCode and mName, which are null until then.
void CategoryDialog::setUp(const Setup &setup, QLineEdit *code, QLineEdit *name, QPushButton *ok, QPushButton *cancel)
{
    mSetup = setup;
    mCode = code;
    mName = name;
    EnterFocus::install(this);
    mCode->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &CategoryDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (isEdit()) {
        mCode->setReadOnly(true);
        if (mSetup.reloadName)
            mName->setText(CategoryStore(mSetup.kind).name(fullCode(), mSetup.level));
        mName->setFocus();
    } else {
        mCode->clear();
        mName->clear();
        mCode->setFocus();
    }
}

QString CategoryDialog::fullCode() const
{
    const QString own = mCode->text().trimmed();
    // Example: a codePrefix of "01" with "03" typed gives "0103" for a new category. While
    // editing, the edit's text is used as it stands.
    return isEdit() ? own : mSetup.codePrefix + own;
}

bool CategoryDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The lookup runs only for a new code and only when the Setup asks for it. The event still
    // goes on to QDialog, and reportTaken() puts the focus back on the code edit.
    if (watched == mCode && mSetup.reportTakenCode && !isEdit() && leavesField(event)
        && CategoryStore(mSetup.kind).codeTaken(fullCode()))
        reportTaken();
    return QDialog::eventFilter(watched, event);
}

void CategoryDialog::reportTaken()
{
    Prompt::info(QStringLiteral("您输入的菜号[") + mCode->text() + QStringLiteral("]已经存在!"), QStringLiteral("提示"),
                 this);
    mCode->setFocus();
}

void CategoryDialog::save()
{
    const QString own = mCode->text().trimmed();
    if (!isEdit()) {
        // The own part is trimmed first, so " 5 " counts as one character and fails the
        // 2-character rule.
        if (mSetup.fixedWidthCode ? own.size() != 2 : own.isEmpty()) {
            Prompt::warning(mSetup.fixedWidthCode ? QStringLiteral("类别号必须为2位数字！")
                                                  : QStringLiteral("类别编号不能为空！"),
                            kCheckCaption, this);
            mCode->setFocus();
            return;
        }
    }
    // A name of blanks is no name: it would show as an empty node nobody can tell apart.
    const QString name = mName->text().trimmed();
    if (name.isEmpty()) {
        Prompt::warning(QStringLiteral("名称不能为空！"), kCheckCaption, this);
        mName->setFocus();
        return;
    }
    const QString code = fullCode();
    CategoryStore store(mSetup.kind);
    const CategoryStore::Result r = isEdit() ? store.rename(code, name, mSetup.level)
                                             : store.add(code, name, mSetup.level);
    // A code taken meanwhile, a category deleted meanwhile, a refusal: one message, and the
    // tree changes only once the category is stored, so it never shows one that is not.
    if (!reportIfFailed(r.db, QStringLiteral("数据存储错误"), this))
        return;
    CodeTree::showStored(mNode, !isEdit(), CodeTree::caption(code, name));
    accept();
}

bool deleteCategoryNode(CategoryStore::Kind kind, QTreeWidgetItem *node, int level, QWidget *parent)
{
    const QString code = CodeTree::codeOfCaption(node->text(0));
    CategoryStore store(kind);
    // This check only decides whether to ask. removeIfEmpty() tests again when it deletes, so
    // content filed after the user confirmed still ends in NotEmpty.
    CategoryStore::Result r = store.checkEmpty(code, level);
    if (r.outcome == CategoryStore::Outcome::Done) {
        if (!Prompt::askDefaultNo(QStringLiteral("确认删除此类别吗？"), QStringLiteral("提示"),
                                  PromptService::Icon::Question, parent))
            return false;
        r = store.removeIfEmpty(code, level);
    }
    if (r.outcome == CategoryStore::Outcome::NotEmpty) {
        Prompt::info(QStringLiteral("该类别下有子目录或数据，不能删除"), QStringLiteral("提示"), parent);
        return false;
    }
    // A failed check or a failed removal skips deleting: the node goes only once the row is gone.
    if (!reportIfFailed(r.db, QStringLiteral("删除类别失败"), parent))
        return false;
    delete node;
    return true;
}
