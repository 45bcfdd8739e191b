#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

class TestDatabase;

// Runs `work(n, db)` for n = 1 .. count at the same time, each on a thread of its own with its
// own connection to the test database, as several workstations would. Returns why connections
// could not be opened (empty when every workstation ran).
QStringList onWorkstations(const TestDatabase &tdb, int count, const std::function<void(int, QSqlDatabase)> &work);
