/*
 * Lets the logged-in user change their password: the old one is checked against the session's
 * user, the new one must be non-empty and equal its confirmation, and it is then stored for the
 * user that check found; the second button only rejects.
 */
#include "app/unchgpwd.h"
#include "ui_unchgpwd.h"

#include "app/core/session.h"
#include "app/core/users.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"

TFMChgPwd::TFMChgPwd(QWidget *parent) : QDialog(parent), mUi(new Ui::TFMChgPwd)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("FMChgPwd"));
    connect(mUi->BitBtn1, &QPushButton::clicked, this, &TFMChgPwd::BitBtn1Click);
    connect(mUi->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    EnterFocus::install(this);
}

TFMChgPwd::~TFMChgPwd()
{
    delete mUi;
}

void TFMChgPwd::BitBtn1Click()
{
    QString error;
    const auto user = Users::checkPassword(Session::current().user.trimmed(),
                                           mUi->OldPwd->text().trimmed(), &error);
    // No user and an empty error means a wrong old password; a filled error means the check itself
    // failed, and it is shown after a general message.
    if (!user) {
        if (error.isEmpty()) {
            Prompt::error(QStringLiteral("旧密码输入错误!"), QStringLiteral("提示"), this);
            mUi->OldPwd->setFocus();
        } else {
            Prompt::error(QStringLiteral("操作时出现错误!"), QStringLiteral("提示"), this);
            Prompt::error(error, QStringLiteral("错误"), this);
        }
        return;
    }
    const QString password = mUi->NewPwd->text().trimmed();
    if (password.isEmpty()) {
        Prompt::info(QStringLiteral("密码不可为空!"), QStringLiteral("提示"), this);
        mUi->NewPwd->setFocus();
        return;
    }
    // Both entries are trimmed, so blanks around either are ignored; on a mismatch the focus goes
    // back to the new password, not to the confirmation.
    if (password != mUi->CfmPwd->text().trimmed()) {
        Prompt::info(QStringLiteral("新密码与确认密码不一致!"), QStringLiteral("提示"), this);
        mUi->NewPwd->setFocus();
        return;
    }
    // The user found above, by id: a name typed in another letter case or with blanks
    // cannot reach anybody else.
    const Users::Result result = Users::setPassword(user->id, password, &error);
    if (result == Users::Result::Ok) {
        Prompt::info(QStringLiteral("密码修改成功!"), QStringLiteral("提示"), this);
        accept();
        return;
    }
    Prompt::error(QStringLiteral("操作时出现错误!"), QStringLiteral("提示"), this);
    if (!error.isEmpty())
        Prompt::error(error, QStringLiteral("错误"), this);
}
