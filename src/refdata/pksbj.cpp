/*
 * A dialog that edits one business partner. The two static openers build it on the stack, set
 * either the type code or the read-only id, call prepare() and run it modally, returning its
 * result. For a new partner prepare() clears every line edit; for an edit it loads the partner by
 * the id in RzEdit1 and keeps that partner's id in mLoadedId. Leaving the name field fills an
 * empty short code from the name's pinyin initials. 确定 gathers the fields into a Partner, then
 * updates the loaded id or inserts under the label's type code; only a successful save accepts the
 * dialog.
 */
#include "refdata/pksbj.h"
#include "ui_pksbj.h"

#include "app/core/services.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/core/partnerstore.h"
#include "refdata/fieldexit.h"

Tfmksbj::Tfmksbj(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmksbj)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmksbj"));
    setWindowFlag(Qt::Tool);
    EnterFocus::install(this);
    mUi->RzEdit2->installEventFilter(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmksbj::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog leaves with EditMode empty whether it was accepted or rejected.
    connect(this, &QDialog::finished, this, [this] { EditMode.clear(); });
}

Tfmksbj::~Tfmksbj()
{
    delete mUi;
}

int Tfmksbj::newPartner(const QString &typeCode, QWidget *parent)
{
    Tfmksbj editor(parent);
    editor.setTypeCode(typeCode);
    editor.prepare();
    return Modal::exec(&editor);
}

int Tfmksbj::editPartner(const QString &idText, QWidget *parent)
{
    Tfmksbj editor(parent);
    // Set before prepare(), which branches on it: without it the fields would be cleared instead
    // of loaded.
    editor.EditMode = QStringLiteral("edit");
    editor.setPartnerId(idText);
    editor.prepare();
    return Modal::exec(&editor);
}

void Tfmksbj::setTypeCode(const QString &code)
{
    mUi->RzLabel1->setText(code);
}

void Tfmksbj::setPartnerId(const QString &idText)
{
    mUi->RzEdit1->setText(idText);
    mUi->RzEdit1->setReadOnly(true);
}

void Tfmksbj::prepare()
{
    const QList<QLineEdit *> edits = findChildren<QLineEdit *>();
    // Reset first, so an edit whose read fails or finds no row saves with id 0 rather than an id
    // from an earlier load.
    mLoadedId = 0;
    if (EditMode != u"edit") {
        for (QLineEdit *edit : edits)
            edit->clear();
        mUi->RzCheckBox1->setChecked(false);
        mUi->RzEdit2->setFocus();
        return;
    }
    Partner p;
    bool found = false;
    // Fields are filled only when the read succeeded and the row exists. A failed read has already
    // shown its message, and a missing row leaves the fields as the form had them.
    if (reportIfFailed(PartnerStore().load(mUi->RzEdit1->text(), &p, &found), QStringLiteral("读取客商信息失败"), this)
        && found) {
        mLoadedId = p.id;
        mUi->RzEdit2->setText(p.name.trimmed());
        mUi->RzEdit3->setText(p.shortCode.trimmed());
        mUi->RzEdit4->setText(p.address.trimmed());
        mUi->RzEdit5->setText(p.telephone);
        mUi->RzEdit6->setText(p.linkman);
        mUi->RzEdit7->setText(p.remark);
        mUi->RzEdit8->setText(p.kindText);
        mUi->RzEdit9->setText(p.postcode);
        mUi->RzEdit10->setText(p.licenceNo);
        mUi->RzEdit11->setText(p.gspNo);
        mUi->RzEdit12->setText(p.permitNo);
        mUi->RzEdit13->setText(p.gmpNo);
        mUi->RzCheckBox1->setChecked(p.nonDrug);
    }
    mUi->RzEdit2->setFocus();
}

bool Tfmksbj::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed here; it still goes on to the base filter.
    if (watched == mUi->RzEdit2 && leavesField(event))
        RzEdit2Exit();
    return QDialog::eventFilter(watched, event);
}

void Tfmksbj::RzEdit2Exit()
{
    if (mUi->RzEdit3->text().isEmpty())
        mUi->RzEdit3->setText(PinyinInitials(mUi->RzEdit2->text()));
}

void Tfmksbj::RzBitBtn1Click()
{
    Partner p;
    p.name = mUi->RzEdit2->text();
    p.shortCode = mUi->RzEdit3->text();
    p.address = mUi->RzEdit4->text();
    p.telephone = mUi->RzEdit5->text();
    p.linkman = mUi->RzEdit6->text();
    p.remark = mUi->RzEdit7->text();
    p.kindText = mUi->RzEdit8->text();
    p.postcode = mUi->RzEdit9->text();
    p.licenceNo = mUi->RzEdit10->text();
    p.gspNo = mUi->RzEdit11->text();
    p.permitNo = mUi->RzEdit12->text();
    p.gmpNo = mUi->RzEdit13->text();
    p.nonDrug = mUi->RzCheckBox1->isChecked();

    PartnerStore store;
    DbResult saved;
    if (EditMode == u"edit") {
        // The partner loaded when the editor opened; one deleted since is not written anew.
        p.id = mLoadedId;
        saved = store.update(p);
    } else {
        p.typeCode = mUi->RzLabel1->text().trimmed();
        // The insert hands the new id back through p.id.
        saved = store.insert(p, &p.id);
    }
    if (!reportIfFailed(saved, QStringLiteral("保存客商信息失败"), this))
        return;
    accept();
    // Parented to the opener rather than to the editor, which has just been accepted.
    Prompt::info(QStringLiteral("数据更新成功"), QStringLiteral("提示"), parentWidget());
}
