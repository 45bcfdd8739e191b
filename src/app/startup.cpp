#include "app/startup.h"

#include "app/pdm.h"
#include "app/pmain.h"
#include "app/ulogo.h"
#include "platform/modal.h"
#include "platform/prompt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDialog>

#include <cstdio>
#include <optional>

AppSession::~AppSession()
{
    // The main window goes first: its windows may still use the connection while closing.
    main.reset();
    dm.reset();
}

std::unique_ptr<AppSession> startApplication()
{
    auto session = std::make_unique<AppSession>();
    // For the start-up benchmark (bench/bench_startup.cpp): with PHARMACY_EXIT_AT_LOGIN=1 the
    // program writes "login" to standard output once the login dialog is on screen, and ends as
    // if nobody had logged in. Any other dialog in its place (the configuration) is named instead.
    std::optional<Modal::ScopedHook> exitAtLogin;
    if (qEnvironmentVariable("PHARMACY_EXIT_AT_LOGIN") == u"1")
        exitAtLogin.emplace([](QDialog *dialog) {
            dialog->show();
            QCoreApplication::processEvents();
            const QByteArray what = qobject_cast<Tulog *>(dialog) ? QByteArray("login") : "dialog " + dialog->objectName().toUtf8();
            std::printf("%s\n", what.constData());
            std::fflush(stdout);
            return int(QDialog::Rejected);
        });
    // The main window exists before the data module, which writes into its status bar.
    session->main = std::make_unique<Tfmmain>();
    // Plain messages carry the program's title, from the first one on. (Not as the
    // application's display name: the window system would add that to every caption.)
    Prompt::setProgramTitle(session->main->windowTitle());
    session->dm = std::make_unique<TF_DM>();
    if (!session->dm->DataModuleCreate(session->main.get()))
        return nullptr;
    // The login ends the program itself when nobody logs in.
    if (!Tulog::run(session->main.get()))
        return nullptr;
    return session;
}
