#include "app/startup.h"

#include "app/pdm.h"
#include "app/pmain.h"
#include "app/ulogo.h"

AppSession::~AppSession()
{
    // The main window goes first: its windows may still use the connection while closing.
    main.reset();
    dm.reset();
}

std::unique_ptr<AppSession> startApplication()
{
    auto session = std::make_unique<AppSession>();
    // The main window exists before the data module, which writes into its status bar.
    session->main = std::make_unique<Tfmmain>();
    session->dm = std::make_unique<TF_DM>();
    if (!session->dm->DataModuleCreate(session->main.get()))
        return nullptr;
    // The login ends the program itself when nobody logs in.
    if (!Tulog::run(session->main.get()))
        return nullptr;
    return session;
}
