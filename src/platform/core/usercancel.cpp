/*
 * A per-thread flag that note() sets and take() reads and clears; a zero-delay timer clears it
 * once the event loop runs again.
 */
#include "platform/core/usercancel.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

struct State {
    bool cancelled = false;
    quint64 notes = 0;
};

State &state()
{
    thread_local State s;
    return s;
}

} // namespace

namespace UserCancel {

void note()
{
    State &s = state();
    s.cancelled = true;
    // The count lets a timer from an earlier note() leave a later note's flag alone.
    const quint64 mark = ++s.notes;
    if (QCoreApplication::instance() && QThread::currentThread()->eventDispatcher())
        QTimer::singleShot(0, [mark] {
            if (state().notes == mark)
                state().cancelled = false;
        });
}

bool take()
{
    return std::exchange(state().cancelled, false);
}

} // namespace UserCancel
