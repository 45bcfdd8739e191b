#include "refdata/pcplb.h"
#include "ui_pcplb.h"

#include "app/codetree.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"
#include "refdata/fieldexit.h"
#include "refdata/core/goodscatalogue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

const QString kCaption = QStringLiteral("系统提示信息");

} // namespace

Tfmcplb::Tfmcplb(const QString &editMode, const QString &nodeLevel, QTreeWidgetItem *node, QWidget *parent)
    : QDialog(parent), EditMode(editMode), NodeLevel(nodeLevel), mUi(new Ui::Tfmcplb), mNode(node)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmcplb"));
    EnterFocus::install(this);
    mUi->RzEdit1->installEventFilter(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmcplb::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    const QString caption = node ? node->text(0).trimmed() : QString();
    if (EditMode == u"edit") {
        setWindowTitle(QStringLiteral("商品类别"));
        mUi->RzEdit1->setText(GoodsCatalogue::codeOfCaption(caption));
        mUi->RzEdit1->setReadOnly(true);
    } else if (NodeLevel == u"1") {
        mUi->Label5->setText(QStringLiteral("父类:"));
        mUi->Label3->setText(caption);
    }
    FormShow();
}

Tfmcplb::~Tfmcplb()
{
    delete mUi;
}

void Tfmcplb::FormShow()
{
    if (NodeLevel == u"1")
        ParentCode = GoodsCatalogue::codeOfCaption(mUi->Label3->text().trimmed());
    if (EditMode != u"edit") {
        mUi->RzEdit1->clear();
        mUi->RzEdit2->clear();
        mUi->RzEdit1->setFocus();
        return;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT F_goodsname FROM goods WHERE F_goodsno = ? AND bz = ?"));
    q.addBindValue(mUi->RzEdit1->text().trimmed());
    q.addBindValue(NodeLevel.toInt());
    if (q.exec() && q.next())
        mUi->RzEdit2->setText(q.value(0).toString().trimmed());
    mUi->RzEdit2->setFocus();
}

QString Tfmcplb::fullCode() const
{
    const QString own = mUi->RzEdit1->text().trimmed();
    return NodeLevel != u"0" ? ParentCode + own : own;
}

bool Tfmcplb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->RzEdit1 && leavesField(event) && EditMode != u"edit")
        RzEdit1Exit();
    return QDialog::eventFilter(watched, event);
}

void Tfmcplb::RzEdit1Exit()
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM goods WHERE F_goodsno = ?"));
    q.addBindValue(fullCode());
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
        return;
    Prompt::info(QStringLiteral("您输入的菜号[") + mUi->RzEdit1->text() + QStringLiteral("]已经存在!"),
                 QStringLiteral("提示"), this);
    mUi->RzEdit1->setFocus();
}

void Tfmcplb::RzBitBtn1Click()
{
    const bool isNew = EditMode != u"edit";
    const QString own = mUi->RzEdit1->text().trimmed();
    if (isNew && own.size() != 2) {
        Prompt::warning(QStringLiteral("类别号必须为2位数字！"), kCaption, this);
        mUi->RzEdit1->setFocus();
        return;
    }
    if (mUi->RzEdit2->text().isEmpty()) {
        Prompt::warning(QStringLiteral("名称不能为空！"), kCaption, this);
        mUi->RzEdit1->setFocus();
        return;
    }
    const QString name = mUi->RzEdit2->text();
    const QString code = isNew ? fullCode().trimmed() : own;

    QSqlQuery q;
    if (isNew) {
        q.prepare(QStringLiteral("INSERT INTO goods (F_goodsno, F_goodsname, bz) VALUES (?, ?, ?)"));
        q.addBindValue(code);
        q.addBindValue(name);
        q.addBindValue(NodeLevel == u"0" ? 1 : 2);
    } else {
        q.prepare(QStringLiteral("UPDATE goods SET F_goodsname = ? WHERE F_goodsno = ? AND bz = ?"));
        q.addBindValue(name);
        q.addBindValue(mUi->RzEdit1->text());
        q.addBindValue(NodeLevel.toInt());
    }
    // The tree changes only once the category is stored, so it never shows one that is not.
    if (!q.exec()) {
        Prompt::error(q.lastError().text(), QStringLiteral("错误"), this);
        return;
    }
    CodeTree::showStored(mNode, isNew, CodeTree::caption(code, name.trimmed()));
    accept();
}
