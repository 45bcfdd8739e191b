/*
 * Edits one staff record. The constructor fills the form at once through FormShow: it reads the
 * person by number in "Edit" mode, and otherwise sets defaults for a new person. RzBitBtn1Click
 * builds a StaffStore::Person from the form and saves it, as a new record when EditMode is not
 * "Edit". EditMode is cleared whenever the dialog finishes.
 */
#include "refdata/pzybj.h"
#include "ui_pzybj.h"

#include "platform/prompt.h"
#include "platform/enterfocus.h"
#include "app/codetree.h"
#include "platform/dbfailure.h"
#include "refdata/core/staffstore.h"

#include <QPixmap>

Tfmzybj::Tfmzybj(const QString &editMode, const QString &category, const QString &number, QWidget *parent)
    : QDialog(parent), EditMode(editMode), mUi(new Ui::Tfmzybj)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmzybj"));
    EnterFocus::install(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmzybj::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] { EditMode.clear(); });
    mUi->RzLabel3->setText(category);
    if (EditMode == u"Edit") {
        mUi->RzEdit1->setText(number);
        mUi->RzEdit1->setReadOnly(true);
    }
    FormShow();
}

Tfmzybj::~Tfmzybj()
{
    delete mUi;
}

void Tfmzybj::FormShow()
{
    if (EditMode != u"Edit") {
        mUi->ComboBox1->setCurrentIndex(0); // 男
        mUi->RzCheckBox1->setChecked(false);
        mUi->RzEdit1->setFocus();
        return;
    }
    StaffStore::Person p;
    DbResult read;
    // A read failure is reported, and a number not found leaves the form blank; in both cases
    // nothing below runs.
    const bool found = StaffStore().read(mUi->RzEdit1->text().trimmed(), &p, &read);
    if (!reportIfFailed(read, QStringLiteral("读取职员信息失败"), this) || !found)
        return;
    mUi->Edit1->setText(p.name);
    mUi->RzEdit2->setText(p.shortCode);
    // findText gives -1 when the stored sex is not in the list, which leaves no sex selected.
    mUi->ComboBox1->setCurrentIndex(mUi->ComboBox1->findText(p.sex));
    mUi->Edit2->setText(p.age);
    mUi->Edit3->setText(p.telephone);
    mUi->Edit5->setText(p.email);
    mUi->Edit6->setText(p.mobile);
    mUi->Edit7->setText(p.salesLimit);
    mUi->Edit4->setText(p.address);
    // Checked means an editFlag of 0, and a null flag shows unchecked. RzBitBtn1Click writes 0 for
    // checked and 1 otherwise, so the box round-trips.
    mUi->RzCheckBox1->setChecked(!p.editFlag.isNull() && p.editFlag.toInt() == 0);
    QPixmap photo;
    const QByteArray bytes = p.photo;
    // Empty or unreadable photo bytes leave Image1 as it was.
    if (!bytes.isEmpty() && photo.loadFromData(bytes))
        mUi->Image1->setPixmap(photo.scaled(mUi->Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    mUi->Edit1->setFocus();
}

void Tfmzybj::RzBitBtn1Click()
{
    const QString own = mUi->RzEdit1->text().trimmed();
    if (own.isEmpty()) {
        Prompt::info(QStringLiteral("请输入员工编号"), QStringLiteral("提示"), this);
        return;
    }
    const bool isNew = EditMode != u"Edit";
    // A new person's number is the code CodeTree::codeOfCaption takes from the label, followed by
    // the typed number. If that code is "01", typed "005" gives "01005".
    const QString number = isNew ? CodeTree::codeOfCaption(mUi->RzLabel3->text()) + own : own;

    StaffStore::Person p;
    p.number = number;
    p.name = mUi->Edit1->text();
    p.shortCode = mUi->RzEdit2->text();
    p.age = mUi->Edit2->text();
    p.telephone = mUi->Edit3->text();
    p.address = mUi->Edit4->text();
    p.email = mUi->Edit5->text();
    p.mobile = mUi->Edit6->text();
    // An empty sales limit is saved as "0" rather than as empty text.
    p.salesLimit = mUi->Edit7->text().isEmpty() ? QStringLiteral("0") : mUi->Edit7->text();
    p.sex = mUi->ComboBox1->currentText();
    p.editFlag = mUi->RzCheckBox1->isChecked() ? 0 : 1;
    if (!reportIfFailed(StaffStore().save(p, isNew), QStringLiteral("保存员工信息失败"), this))
        return;
    EditMode.clear();
    Prompt::info(QStringLiteral("数据更新成功"), QStringLiteral("提示"), this);
    accept();
}
