#include "refdata/pbmlb.h"
#include "ui_pbmlb.h"

#include "platform/prompt.h"
#include "app/codetree.h"
#include "platform/enterfocus.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

Tfmbmlb::Tfmbmlb(const QString &editMode, const QString &category, const QString &number, QTreeWidgetItem *node,
                 QWidget *parent)
    : QDialog(parent), EditMode(editMode), mUi(new Ui::Tfmbmlb), mNode(node)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmbmlb"));
    EnterFocus::install(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmbmlb::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    mUi->Label3->setText(category);
    // Editing asks for the name again: the name edit starts empty.
    if (EditMode == u"edit") {
        mUi->RzEdit1->setText(number);
        mUi->RzEdit1->setReadOnly(true);
        mUi->RzEdit2->setFocus();
    }
}

Tfmbmlb::~Tfmbmlb()
{
    delete mUi;
}

void Tfmbmlb::RzBitBtn1Click()
{
    const bool isNew = EditMode != u"edit";
    const QString number = mUi->RzEdit1->text().trimmed();
    if (isNew && number.size() != 2) {
        Prompt::warning(QStringLiteral("类别号必须为2位数字！"), QStringLiteral("系统提示信息"), this);
        mUi->RzEdit1->setFocus();
        return;
    }
    if (mUi->RzEdit2->text().isEmpty()) {
        Prompt::warning(QStringLiteral("名称不能为空！"), QStringLiteral("系统提示信息"), this);
        mUi->RzEdit1->setFocus();
        return;
    }
    // Documents compare staff names trimmed, so they are stored trimmed.
    const QString name = mUi->RzEdit2->text().trimmed();

    QSqlQuery q;
    if (isNew) {
        q.prepare(QStringLiteral("INSERT INTO staff (F_staffno, f_staffname) VALUES (?, ?)"));
        q.addBindValue(number);
        q.addBindValue(name);
    } else {
        q.prepare(QStringLiteral("UPDATE staff SET f_staffname = ? WHERE F_staffno = ?"));
        q.addBindValue(name);
        q.addBindValue(mUi->RzEdit1->text());
    }
    // The tree changes only when the department was stored, so it never shows one that is not.
    if (!q.exec()) {
        Prompt::error(q.lastError().text(), QStringLiteral("错误"), this);
        return;
    }
    CodeTree::showStored(mNode, isNew, CodeTree::caption(number, name));
    accept();
}
