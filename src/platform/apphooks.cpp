/*
 * filterEvents installs the filter on qApp and remembers it. clear disconnects every stored
 * connection and removes each filter that is still alive, skipping removal when qApp is gone.
 */
#include "platform/apphooks.h"

void AppHooks::filterEvents(QObject *filter)
{
    qApp->installEventFilter(filter);
    mFilters.append(filter);
}

void AppHooks::clear()
{
    for (const QMetaObject::Connection &c : std::as_const(mConnections))
        QObject::disconnect(c);
    mConnections.clear();
    if (qApp)
        for (const QPointer<QObject> &filter : std::as_const(mFilters))
            if (filter)
                qApp->removeEventFilter(filter);
    mFilters.clear();
}
