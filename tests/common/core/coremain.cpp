#include "testregistry.h"

#include <QCoreApplication>

// The main of test executables that link no Qt Widgets: tests of widget-free units only.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return TestRegistry::run(argc, argv);
}
