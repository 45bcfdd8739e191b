#include "testregistry.h"

#include "platform/core/diskfailure.h"

#include <QCoreApplication>

// The main of test executables that link no Qt Widgets: tests of widget-free units only.
int main(int argc, char *argv[])
{
    // As in the program: a write past a file size limit fails instead of ending the tests.
    DiskFailure::surviveSizeLimit();
    QCoreApplication app(argc, argv);
    return TestRegistry::run(argc, argv);
}
