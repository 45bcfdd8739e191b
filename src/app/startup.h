#pragma once

#include <memory>

class Tfmmain;
class TF_DM;

// What the start sequence leaves running: the main window and the data module.
struct AppSession {
    std::unique_ptr<Tfmmain> main;
    std::unique_ptr<TF_DM> dm;
    ~AppSession();
};

// Runs the start sequence up to the point where the main window may be shown: main window,
// data module, login. Returns null when the program must end (configuration dialog shown,
// or nobody logged in).
std::unique_ptr<AppSession> startApplication();
