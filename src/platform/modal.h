#pragma once

#include <functional>

class QDialog;

// Shows dialogs modally. Tests install a hook that drives the dialog through its widgets
// instead of entering a nested event loop; the hook returns the dialog's result.
namespace Modal {

using Hook = std::function<int(QDialog *)>;

int exec(QDialog *dialog);
void setHook(Hook hook); // an empty hook restores QDialog::exec
bool hasHook();

// Installs a hook for the lifetime of the object.
class ScopedHook
{
public:
    explicit ScopedHook(Hook hook) { setHook(std::move(hook)); }
    ~ScopedHook() { setHook({}); }
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;
};

} // namespace Modal
