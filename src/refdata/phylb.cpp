#include "refdata/phylb.h"
#include "ui_phylb.h"

#include "app/codetree.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"
#include "refdata/members.h"

#include <QKeyEvent>
#include <QSqlQuery>
#include <QTreeWidget>

Tfmhylb::Tfmhylb(const QString &editMode, const QString &code, QTreeWidgetItem *node, QWidget *parent)
    : QDialog(parent), EditMode(editMode), mUi(new Ui::Tfmhylb), mNode(node)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmhylb"));
    EnterFocus::install(this);
    mUi->RzEdit1->installEventFilter(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmhylb::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (EditMode == u"edit") {
        mUi->RzEdit1->setText(code);
        mUi->RzEdit1->setReadOnly(true);
    }
    FormShow();
}

Tfmhylb::~Tfmhylb()
{
    delete mUi;
}

void Tfmhylb::FormShow()
{
    if (EditMode != u"edit") {
        mUi->RzEdit1->clear();
        mUi->RzEdit2->clear();
        mUi->RzEdit1->setFocus();
        return;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT cardname FROM cardp WHERE cardpno = ?"));
    q.addBindValue(mUi->RzEdit1->text().trimmed());
    if (q.exec() && q.next())
        mUi->RzEdit2->setText(q.value(0).toString().trimmed());
    mUi->RzEdit2->setFocus();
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
    return QDialog::eventFilter(watched, event);
}

void Tfmhylb::RzBitBtn1Click()
{
    const QString code = mUi->RzEdit1->text().trimmed();
    const QString name = mUi->RzEdit2->text().trimmed();
    if (code.isEmpty()) {
        Prompt::warning(QStringLiteral("类别编号不能为空！"), QStringLiteral("系统提示信息"), this);
        mUi->RzEdit1->setFocus();
        return;
    }
    if (name.isEmpty()) {
        Prompt::warning(QStringLiteral("名称不能为空！"), QStringLiteral("系统提示信息"), this);
        mUi->RzEdit2->setFocus();
        return;
    }
    const bool isNew = EditMode != u"edit";
    QSqlQuery q;
    if (isNew) {
        q.prepare(QStringLiteral("INSERT INTO cardp (cardpno, cardname) VALUES (?, ?)"));
        q.addBindValue(code);
        q.addBindValue(name);
    } else {
        q.prepare(QStringLiteral("UPDATE cardp SET cardname = ? WHERE cardpno = ?"));
        q.addBindValue(mUi->RzEdit2->text());
        q.addBindValue(mUi->RzEdit1->text());
    }
    // A category another workstation deleted meanwhile cannot be renamed: say so rather than
    // show a name that is stored nowhere.
    if (!q.exec() || q.numRowsAffected() != 1) {
        Members::plainMessage(QStringLiteral("数据存储错误"), this);
        return;
    }
    CodeTree::showStored(mNode, isNew, CodeTree::caption(code, name));
    EditMode.clear();
    accept();
}
