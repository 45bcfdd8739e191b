#include "testregistry.h"

#include "platform/core/diskfailure.h"

#include "platform/enterfocus.h"
#include "platform/reportprinter.h"

#include <QApplication>

// The main of test executables that show windows.
int main(int argc, char *argv[])
{
    // As in the program: a write past a file size limit fails instead of ending the tests.
    DiskFailure::surviveSizeLimit();
    QApplication app(argc, argv);
    // No test reaches a real printer: "打印机" writes its PDF into print/ as on a computer
    // without one.
    ReportOutput::setPrinterCheck([] { return false; });
    // As in the program: Enter on a focused button presses it.
    EnterFocus::pressFocusedButtons();
    return TestRegistry::run(argc, argv);
}
