#pragma once

// Ending the program from wherever the decision falls: a login nobody completed, the third
// wrong password, "取消" in a re-login, closing the main window. Before the event loop runs
// the start-up sees the request and stops; while it runs the loop is left.
namespace ProgramEnd {

void request();
bool requested();
// Runs the application's event loop unless the end was requested already.
int exec();
// Tests start each case with no request pending.
void clear();

} // namespace ProgramEnd
