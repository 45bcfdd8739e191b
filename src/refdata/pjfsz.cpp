/*
 * Sets the member point factor from one text box. 执行 passes the text to
 * MemberPoints::setPointFactor and reports the outcome; the other button rejects the dialog.
 */
#include "refdata/pjfsz.h"
#include "ui_pjfsz.h"

#include "platform/prompt.h"
#include "refdata/core/memberpoints.h"

Tfmjfsz::Tfmjfsz(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmjfsz)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmjfsz"));
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmjfsz::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfmjfsz::~Tfmjfsz()
{
    delete mUi;
}

void Tfmjfsz::RzBitBtn1Click()
{
    // Only an empty box is refused here; the text is passed on as typed, untrimmed.
    if (mUi->RzEdit2->text().isEmpty()) {
        Prompt::info(QStringLiteral("请输入积分系数"), QStringLiteral("提示"), this);
        mUi->RzEdit2->setFocus();
        return;
    }
    const DbResult r = MemberPoints::setPointFactor(mUi->RzEdit2->text());
    if (!r.ok) {
        qWarning("point factor not set: %s", qPrintable(r.reason));
        Prompt::info(QStringLiteral("积分系数置换失败"), QStringLiteral("提示"), this);
        return;
    }
    // The dialog stays open after success, so the factor can be set again.
    Prompt::info(QStringLiteral("积分系数置换成功"), QStringLiteral("提示"), this);
}
