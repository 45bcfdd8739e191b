/*
 * Keeps the map from class name to factory that test files fill while statically initialised, and
 * from argv either lists the names or builds one class and runs it through QtTest.
 */
#include "testregistry.h"

#include <QTest>

#include <cstdio>

std::map<QString, TestRegistry::Factory> &TestRegistry::classes()
{
    // Built on first use, so registrations made from other files' static initialisers find it
    // whatever order those files start in.
    static std::map<QString, Factory> c;
    return c;
}

// usage: test_x ClassName [QtTest options]   |   test_x --list
int TestRegistry::run(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ClassName [QtTest options] | --list\n", argv[0]);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    if (name == u"--list") {
        for (const auto &entry : classes())
            std::printf("%s\n", qPrintable(entry.first));
        return 0;
    }
    const auto it = classes().find(name);
    if (it == classes().end()) {
        std::fprintf(stderr, "no test class %s\n", argv[1]);
        return 2;
    }
    QObject *test = it->second();
    // QtTest sees the program name followed by its own options.
    argv[1] = argv[0];
    const int rc = QTest::qExec(test, argc - 1, argv + 1);
    delete test;
    return rc;
}
