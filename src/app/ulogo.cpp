#include "app/ulogo.h"

#include "app/core/session.h"
#include "ui_ulogo.h"

#include "app/core/login.h"
#include "app/core/users.h"
#include "platform/core/apppaths.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/core/inifile.h"
#include "platform/modal.h"
#include "platform/core/programend.h"
#include "platform/prompt.h"

#include <QTimer>

int Tulog::LoginFailures = 0;

namespace {
const int kFailuresThatEndTheProgram = 3;
const QString kAdminPasswordKey = QStringLiteral("adminpw");
} // namespace

Tulog::Tulog(QWidget *parent) : QDialog(parent), mUi(new Ui::Tulog)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("ulog"));
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tulog::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tulog::RzBitBtn2Click);
    EnterFocus::install(this);
}

Tulog::~Tulog()
{
    delete mUi;
}

bool Tulog::run(QWidget *parent)
{
    Tulog dialog(parent);
    if (dialog.FormShow())
        Modal::exec(&dialog);
    else
        dialog.mEndProgram = true;
    // Closing the dialog without a login ends the program only when nobody is logged in yet.
    if (dialog.mEndProgram || Session::current().user.isEmpty()) {
        ProgramEnd::request();
        return false;
    }
    return true;
}

// The first admin password stands in boot.ini until somebody has logged in, so the owner can
// still read it there while the first login shows; after that it is never read again and
// leaves the file rather than stay there in plain text.
void Tulog::forgetFirstAdminPassword()
{
    const QString path = AppPaths::bootIni();
    IniFile ini = IniFile::load(path);
    if (!ini.existed() || !ini.remove(QStringLiteral("EMS"), kAdminPasswordKey))
        return;
    QString error;
    if (!ini.save(path, &error))
        qWarning("boot.ini: the first admin password could not be removed: %s", qPrintable(error));
}

bool Tulog::FormShow()
{
    QString error;
    auto names = Users::names(&error);
    if (names && names->isEmpty()) {
        // An empty users table cannot lock everybody out: the first "admin" takes its
        // password from boot.ini, never from the program.
        const QString password = IniFile::load(AppPaths::bootIni())
                                     .value(QStringLiteral("EMS"), kAdminPasswordKey)
                                     .trimmed();
        if (password.isEmpty()) {
            Prompt::error(QStringLiteral("系统中还没有用户，无法建立管理员 admin。\n"
                                         "请在 boot.ini 的 [EMS] 节中设置 adminpw（admin 的初始密码）后重新启动程序。"),
                          QStringLiteral("错误"), this);
            return false;
        }
        if (!Users::createAdmin(password, &error)) {
            reportIfFailed(DbResult::failure(error), QStringLiteral("建立管理员 admin 失败"), this);
            return false;
        }
        names = Users::names(&error);
    }
    if (!names) {
        reportIfFailed(DbResult::failure(error), QStringLiteral("读取用户失败"), this);
        return false;
    }
    mUi->RzComboBox1->clear();
    mUi->RzComboBox1->addItems(*names);
    mUi->RzComboBox1->setCurrentIndex(names->isEmpty() ? -1 : 0);
    return true;
}

// The password is typed right away, at start-up and at a re-login: the box takes the keys
// and the dialog asks the window manager for the keyboard (at start-up no window of the
// program is active yet, so nothing would hand it over).
void Tulog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    mUi->RzEdit1->setFocus();
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

void Tulog::RzBitBtn1Click()
{
    const QString name = mUi->RzComboBox1->currentText();
    const QString password = mUi->RzEdit1->text().trimmed();
    QString error;
    const auto user = Users::checkPassword(name, password, &error);
    if (!error.isEmpty()) {
        reportIfFailed(DbResult::failure(error), QStringLiteral("读取用户失败"), this);
        return;
    }
    if (!user) {
        ++LoginFailures;
        Prompt::error(QStringLiteral("密码错误!"), QStringLiteral("错误"), this);
        if (LoginFailures >= kFailuresThatEndTheProgram) {
            mEndProgram = true;
            reject();
            return;
        }
        mUi->RzEdit1->setFocus();
        return;
    }
    Session &session = Session::current();
    session.user = name;
    session.retailReturnFlag = user->retailReturnFlag;
    session.rights = user->rights;
    if (!reportIfFailed(Login::ensureBlTable(), QStringLiteral("登录时建立数据表 bl 失败"), this))
        return;
    forgetFirstAdminPassword();
    accept();
}

void Tulog::RzBitBtn2Click()
{
    mEndProgram = true;
    reject();
}
