#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>

// Test classes register themselves; the test executable runs the class named on its command
// line (ctest has one entry per class, and per engine for database tests).
namespace TestRegistry {
using Factory = std::function<QObject *()>;
std::map<QString, Factory> &classes();
// Runs the class named by argv[1] (or lists the classes for "--list"); the test main's answer.
int run(int argc, char *argv[]);
inline bool add(const char *name, Factory f)
{
    classes()[QString::fromLatin1(name)] = std::move(f);
    return true;
}
} // namespace TestRegistry

// PHARMA_TEST(Class, Plain) or PHARMA_TEST(Class, BothEngines), on a line of its own at the
// end of the file (CMake reads these lines to register the ctest entries).
#define PHARMA_TEST(Class, Kind)                                                                  \
    static const bool registered_##Class = TestRegistry::add(#Class, [] { return new Class; });
