#include "app/pmain.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pharmacy"));
    auto session = startApplication();
    if (!session)
        return 0;
    session->main->showMaximized();
    return QApplication::exec();
}
