#include "refdata/pzybj.h"
#include "ui_pzybj.h"

#include "platform/prompt.h"
#include "platform/enterfocus.h"
#include "refdata/staffcodes.h"

#include <QPixmap>
#include <QSqlError>
#include <QSqlQuery>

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
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT f_staffname, f_jm, F_Sex, F_AGE, f_telephone, f_EMAIL, f_handtele, f_ywyxe,"
                             " f_address, f_editflag, F_PHOTO FROM staff WHERE F_staffno = ?"));
    q.addBindValue(mUi->RzEdit1->text().trimmed());
    if (!q.exec() || !q.next())
        return;
    mUi->Edit1->setText(q.value(0).toString());
    mUi->RzEdit2->setText(q.value(1).toString());
    mUi->ComboBox1->setCurrentIndex(mUi->ComboBox1->findText(q.value(2).toString()));
    mUi->Edit2->setText(q.value(3).toString());
    mUi->Edit3->setText(q.value(4).toString());
    mUi->Edit5->setText(q.value(5).toString());
    mUi->Edit6->setText(q.value(6).toString());
    mUi->Edit7->setText(q.value(7).toString());
    mUi->Edit4->setText(q.value(8).toString());
    mUi->RzCheckBox1->setChecked(!q.value(9).isNull() && q.value(9).toInt() == 0);
    QPixmap photo;
    const QByteArray bytes = q.value(10).toByteArray();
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
    const QString number = isNew ? StaffCodes::codeOfCaption(mUi->RzLabel3->text()) + own : own;

    QSqlQuery q;
    if (isNew)
        q.prepare(QStringLiteral("INSERT INTO staff (f_staffname, f_jm, F_AGE, f_telephone, f_address, f_EMAIL,"
                                 " f_handtele, f_ywyxe, F_Sex, f_editflag, F_staffno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    else
        q.prepare(QStringLiteral("UPDATE staff SET f_staffname = ?, f_jm = ?, F_AGE = ?, f_telephone = ?, f_address = ?,"
                                 " f_EMAIL = ?, f_handtele = ?, f_ywyxe = ?, F_Sex = ?, f_editflag = ? WHERE F_staffno = ?"));
    // Documents compare staff names trimmed, so the name is stored trimmed.
    q.addBindValue(mUi->Edit1->text().trimmed());
    q.addBindValue(mUi->RzEdit2->text());
    q.addBindValue(mUi->Edit2->text());
    q.addBindValue(mUi->Edit3->text());
    q.addBindValue(mUi->Edit4->text());
    q.addBindValue(mUi->Edit5->text());
    q.addBindValue(mUi->Edit6->text());
    q.addBindValue(mUi->Edit7->text().isEmpty() ? QStringLiteral("0") : mUi->Edit7->text());
    q.addBindValue(mUi->ComboBox1->currentText());
    q.addBindValue(mUi->RzCheckBox1->isChecked() ? 0 : 1);
    q.addBindValue(number);
    if (!q.exec()) {
        Prompt::error(q.lastError().text(), QStringLiteral("错误"), this);
        return;
    }
    EditMode.clear();
    Prompt::info(QStringLiteral("数据更新成功"), QStringLiteral("提示"), this);
    accept();
}
