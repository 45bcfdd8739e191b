#include "platform/core/programend.h"

#include <QCoreApplication>

namespace {
bool gRequested = false;
bool gLoopRunning = false;
} // namespace

namespace ProgramEnd {

void request()
{
    gRequested = true;
    // Only the program's own loop is left; tests never run it, so a request there only
    // leaves the flag for them to see.
    if (gLoopRunning)
        QCoreApplication::exit(0);
}

bool requested()
{
    return gRequested;
}

int exec()
{
    if (gRequested)
        return 0;
    gLoopRunning = true;
    const int rc = QCoreApplication::exec();
    gLoopRunning = false;
    return rc;
}

void clear()
{
    gRequested = false;
}

} // namespace ProgramEnd
