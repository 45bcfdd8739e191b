// Start-up on the embedded database: from starting the program to its login dialog on screen.
// The program (build/bin/pharmacy) is copied into a folder of its own with a boot.ini for the
// benchmark database and started with PHARMACY_EXIT_AT_LOGIN=1 (src/app/startup.cpp): it writes
// "login" once the dialog shows and ends. The time runs from the start of the process to that
// line; the program's teardown is not counted. QT_QPA_PLATFORM defaults to offscreen.
//
//   PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=DIR build/bin/bench_startup
// Without PHARMA_BENCH_DATABASE a pharmacy is generated first (PHARMA_BENCH_SCALE, default 1).

#include "benchdb.h"

#include "datagen.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <algorithm>
#include <vector>

namespace {

struct Setup {
    QTemporaryDir dir;
    QString program;
    bool ok = false;
};

Setup &setup()
{
    static Setup s;
    static bool done = false;
    if (done)
        return s;
    done = true;
    if (qEnvironmentVariable("PHARMA_TEST_ENGINE", QStringLiteral("sqlite")) != u"sqlite") {
        std::fprintf(stderr, "start-up is measured on the embedded database only\n");
        return s;
    }
    const QDir bin(QCoreApplication::applicationDirPath());
    const QDir home(s.dir.path());
    s.program = home.filePath(QStringLiteral("pharmacy"));
    // The program finds boot.ini, data/ and report/ beside itself.
    if (!QFile::copy(bin.filePath(QStringLiteral("pharmacy")), s.program)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(bin.filePath(QStringLiteral("pharmacy"))));
        return s;
    }
    for (const char *folder : {"report", "MEDIA", "xls", "print"})
        QFile::link(bin.filePath(QString::fromLatin1(folder)), home.filePath(QString::fromLatin1(folder)));
    QString database = qEnvironmentVariable("PHARMA_BENCH_DATABASE");
    if (!database.isEmpty()) {
        QFile::link(QDir(qEnvironmentVariable("PHARMA_BENCH_DATADIR", QStringLiteral("data"))).absolutePath(),
                    home.filePath(QStringLiteral("data")));
    } else {
        database = QStringLiteral("bench");
        bool ok = false;
        const double scale = qEnvironmentVariable("PHARMA_BENCH_SCALE").toDouble(&ok);
        ConnectionSettings settings;
        settings.server = ConnectionSettings::embeddedServerName();
        settings.database = database;
        QString error;
        if (!DataGen::generate(settings, home.filePath(QStringLiteral("data")),
                               DataGen::Options().scaled(ok && scale > 0 ? scale : 1.0), nullptr, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return s;
        }
    }
    QFile ini(home.filePath(QStringLiteral("boot.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return s;
    ini.write(QStringLiteral("[EMS]\nserver=(local)\ndatabase=%1\nyh=\nmm=\nadminpw=bench-start\n").arg(database).toUtf8());
    ini.close();
    s.ok = true;
    return s;
}

// One start; microseconds to the login dialog, or a negative number when it did not show.
double startOnce(const Setup &s, QString *said)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PHARMACY_EXIT_AT_LOGIN"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProgram(s.program);
    QElapsedTimer t;
    t.start();
    p.start();
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    const double us = double(t.nsecsElapsed()) / 1000.0;
    p.waitForFinished(60000);
    *said = QString::fromUtf8(out).trimmed();
    return *said == u"login" ? us : -1;
}

void BM_StartToLogin(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no program or database");
        return;
    }
    QString said;
    // The first start of a database creates the first user and brings the schema up to date.
    if (startOnce(s, &said) < 0) {
        std::fprintf(stderr, "the program said: %s\n", qPrintable(said));
        state.SkipWithError("the login did not show");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        const double us = startOnce(s, &said);
        if (us < 0) {
            state.SkipWithError("the login did not show");
            return;
        }
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_ms"] = micros[micros.size() / 2] / 1000.0;
    state.counters["max_ms"] = micros.back() / 1000.0;
}

} // namespace

BENCHMARK(BM_StartToLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    return runBenchmarksInCoreApplication(argc, argv);
}
