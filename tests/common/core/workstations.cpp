/*
 * Builds one thread per workstation, each capturing the caller's locals by reference. It starts
 * them all before waiting on any, so their work overlaps, and collects open failures under a
 * mutex.
 */
#include "workstations.h"

#include "testdb.h"

#include <QMutex>
#include <QThread>

#include <memory>
#include <vector>

QStringList onWorkstations(const TestDatabase &tdb, int count, const std::function<void(int, QSqlDatabase)> &work)
{
    QStringList errors;
    QMutex mutex;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int n = 1; n <= count; ++n) {
        // A connection belongs to the thread that opened it.
        threads.emplace_back(QThread::create([&, n] {
            const QString name = QStringLiteral("workstation%1").arg(n);
            QString error;
            if (tdb.openAnother(name, &error)) {
                work(n, QSqlDatabase::database(name));
                QSqlDatabase::database(name).close();
            } else {
                QMutexLocker lock(&mutex);
                errors << error;
            }
            // Removed on the same thread, after the handles used above are gone, which frees the
            // name for a later call.
            QSqlDatabase::removeDatabase(name);
        }));
    }
    for (auto &t : threads)
        t->start();
    for (auto &t : threads)
        t->wait();
    return errors;
}
