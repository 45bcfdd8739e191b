#pragma once

#include <QApplication>
#include <QList>
#include <QMetaObject>
#include <QPointer>

// What a window hangs on the whole application: a handler of the focus moving anywhere, a
// filter of every event. QObject ends such a hook only in its own destructor, which runs after
// the window's destructor has freed the window's parts and after QWidget's destructor has
// taken the focus off the window's children, setting the application's signals off once more:
// the handler ran on a window half gone. A window keeps its hooks in an AppHooks member
// declared after every member its handlers use: the hooks end before any of those go, and
// always before QWidget's destructor begins.
class AppHooks
{
public:
    AppHooks() = default;
    ~AppHooks() { clear(); }
    AppHooks(const AppHooks &) = delete;
    AppHooks &operator=(const AppHooks &) = delete;

    // `handler(old, now)` whenever the focus moves, run in `context`'s thread.
    template <typename Handler>
    void onFocusChanged(const QObject *context, Handler handler)
    {
        mConnections.append(QObject::connect(qApp, &QApplication::focusChanged, context, std::move(handler)));
    }
    // `filter` sees every event of the application first.
    void filterEvents(QObject *filter);
    // Ends every hook now.
    void clear();

private:
    QList<QMetaObject::Connection> mConnections;
    QList<QPointer<QObject>> mFilters;
};
