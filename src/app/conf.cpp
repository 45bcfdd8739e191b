/*
 * Edits the connection settings kept in section EMS of boot.ini. The fields start from the stored
 * settings. The OK button checks them, refuses a server named like this computer when no server is
 * installed here, writes the section and closes. outcome() then tells the caller whether the
 * settings were written, the local server was missing, or the dialog was only closed. The two
 * static functions are variables, so the host name and the install check can be replaced.
 */
#include "app/conf.h"
#include "ui_conf.h"

#include "platform/core/apppaths.h"
#include "platform/core/connection.h"
#include "platform/core/inifile.h"
#include "platform/prompt.h"

#include <QSysInfo>

std::function<QString()> TConfigForm::computerName = [] { return QSysInfo::machineHostName(); };
std::function<bool()> TConfigForm::serverInstalledHere = [] { return postgresInstalledHere(); };

TConfigForm::TConfigForm(const QString &reason, QWidget *parent)
    : QDialog(parent), mUi(new Ui::TConfigForm)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("ConfigForm"));
    // The label is hidden when there is no reason, leaving no empty line in the dialog.
    mUi->LabelReason->setText(reason.isEmpty() ? QString() : QStringLiteral("连接失败：") + reason);
    mUi->LabelReason->setVisible(!reason.isEmpty());
    connect(mUi->SpeedButton1, &QPushButton::clicked, this, &TConfigForm::SpeedButton1Click);
    connect(mUi->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

TConfigForm::~TConfigForm()
{
    delete mUi;
}

void TConfigForm::FormShow()
{
    // Start from what boot.ini holds, so a typing error is mended instead of typed anew.
    const ConnectionSettings s = ConnectionSettings::fromIni(AppPaths::bootIni());
    // An empty stored server falls back to this computer's name, and an empty user falls back to
    // "sa".
    mUi->Edit1->setText(s.server.isEmpty() ? computerName() : s.server);
    mUi->Edit4->setText(s.database);
    mUi->Edit2->setText(s.user.isEmpty() ? QStringLiteral("sa") : s.user);
    mUi->Edit3->setText(s.password);
    mUi->Edit1->setFocus();
}

void TConfigForm::SpeedButton1Click()
{
    const QString server = mUi->Edit1->text().trimmed();
    const QString database = mUi->Edit4->text().trimmed();
    const QString user = mUi->Edit2->text().trimmed();
    const QString password = mUi->Edit3->text(); // blanks may belong to a password
    if (server.isEmpty() || database.isEmpty() || user.isEmpty()) {
        Prompt::info(QStringLiteral("数据库服务器或数据库名或用户不能为空"), QStringLiteral("提示"), this);
        return;
    }
    // The check runs only when the typed server equals the host name exactly, case included; an
    // address or another spelling of this machine skips it.
    if (server == computerName().trimmed() && !serverInstalledHere()) {
        Prompt::info(QStringLiteral("服务器端没有装在sql2000或sql未启动，请安装。。。"), QStringLiteral("提示"), this);
        mOutcome = NoLocalServer;
        // Rejected with its own outcome, so the caller can tell a missing server from a plain
        // cancel, which leaves Closed.
        done(QDialog::Rejected);
        return;
    }
    IniFile ini = IniFile::load(AppPaths::bootIni());
    // The user goes under key yh and the password under key mm, the names the connection code
    // reads back.
    ini.setSection(QStringLiteral("EMS"), {{QStringLiteral("server"), server},
                                           {QStringLiteral("database"), database},
                                           {QStringLiteral("yh"), user},
                                           {QStringLiteral("mm"), password}});
    QString error;
    // A failed write keeps the dialog open with its outcome unchanged, so the user can correct the
    // path or rights and press again.
    if (!ini.save(AppPaths::bootIni(), &error)) {
        Prompt::error(QStringLiteral("配置文件写入失败：%1\n%2").arg(AppPaths::bootIni(), error),
                      QStringLiteral("错误"), this);
        return;
    }
    Prompt::info(QStringLiteral("配置已完成，请重新启动程序"), QStringLiteral("提示"), this);
    mOutcome = Written;
    done(QDialog::Accepted);
}
