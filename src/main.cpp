#include "app/pmain.h"
#include "app/startup.h"
#include "platform/core/diskfailure.h"
#include "platform/core/programend.h"
#include "platform/core/qttranslations.h"
#include "platform/enterfocus.h"
#include "platform/reportprinter.h"
#include "wiring/menuwiring.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // A write past the file size limit fails and is told (an export, a 查询's temporary files),
    // instead of ending the program.
    DiskFailure::surviveSizeLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pharmacy"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/pharmacy.svg")));
    installQtChineseTranslations(app);
    EnterFocus::pressFocusedButtons();
    ReportOutput::removePrintLeftovers();
    wireMenus();
    auto session = startApplication();
    if (!session)
        return 0;
    session->main->showMaximized();
    return ProgramEnd::exec();
}
