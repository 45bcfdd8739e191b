#include "platform/modal.h"

#include "platform/boxguard.h"
#include "platform/windowowner.h"

#include <QDialog>

namespace {
Modal::Hook gHook;
}

namespace Modal {

int exec(QDialog *dialog)
{
    WindowOwner::adopt(dialog);
    // The window the dialog belongs to neither closes nor acts again until it is answered.
    const BoxGuard guard(dialog->parentWidget());
    if (gHook) {
        // Copy: the hook may install another one while it runs.
        Hook hook = gHook;
        return hook(dialog);
    }
    return dialog->exec();
}

void setHook(Hook hook)
{
    gHook = std::move(hook);
}

bool hasHook()
{
    return static_cast<bool>(gHook);
}

} // namespace Modal
