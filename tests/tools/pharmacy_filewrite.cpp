// One workbook writer for the kill tests: writes an export-like workbook to a file and stops
// where it is told, so a test can kill it there. Prints one line when it gets there and
// flushes it:
//   rows      rows are being written (the file is not yet being written)
//   written   the workbook is whole under its temporary name, not yet put in place
//   done      put in place (with --stop none), then the file written
//
//   pharmacy_filewrite FILE --rows N --stop rows|written|none
//
// With --text, it writes TEXT as the whole file instead (as the PDF writer puts its file in
// place), holding the name --hold ms first; --free makes the name the program's own, as a
// report printed without a printer: two of these at once show what two copies of the program
// do with one name.
//
//   pharmacy_filewrite FILE --text TEXT [--hold MS] [--free]

#include "platform/core/diskfailure.h"
#include "platform/core/filecommit.h"
#include "platform/core/xlsxbook.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

[[noreturn]] void waitToBeKilled(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

} // namespace

int main(int argc, char **argv)
{
    // As the program: a file past the size limit fails and is told.
    DiskFailure::surviveSizeLimit();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the workbook to write"));
    parser.addOption({QStringLiteral("rows"), QStringLiteral("rows to write"), QStringLiteral("n"), QStringLiteral("1000")});
    parser.addOption({QStringLiteral("stop"), QStringLiteral("rows, written or none"), QStringLiteral("where"),
                      QStringLiteral("none")});
    parser.addOption({QStringLiteral("text"), QStringLiteral("write this text as the file"), QStringLiteral("text")});
    parser.addOption({QStringLiteral("hold"), QStringLiteral("ms to hold the name before writing"), QStringLiteral("ms"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("free"), QStringLiteral("the name is the program's own")});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return 2;
    if (parser.isSet(QStringLiteral("text"))) {
        FileCommit commit(parser.positionalArguments().first(), FileCommit::Access::OwnerOnly);
        if (parser.isSet(QStringLiteral("free")))
            commit.claimFreeName();
        bool ok = commit.open();
        if (ok) {
            QThread::msleep(parser.value(QStringLiteral("hold")).toULong());
            QFile temp(commit.tempPath());
            ok = temp.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && temp.write(parser.value(QStringLiteral("text")).toUtf8()) >= 0 && temp.flush();
            temp.close();
            if (!ok)
                commit.fail(0);
            ok = commit.commit();
        }
        if (!ok) {
            std::fprintf(stderr, "%s\n", commit.error().toUtf8().constData());
            return 1;
        }
        std::printf("done %s\n", commit.file().toUtf8().constData());
        return 0;
    }
    const QString stop = parser.value(QStringLiteral("stop"));
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    if (stop == u"written")
        FileCommit::setWrittenHook([](const QString &) -> int { waitToBeKilled("written"); });

    XlsxBook book(parser.positionalArguments().first(), QStringLiteral("Sheet1"), XlsxBook::Rows::InOrder);
    for (int r = 0; r < rows; ++r) {
        book.writeString(r, 0, QStringLiteral("G%1").arg(r, 6, 10, QLatin1Char('0')));
        book.writeNumber(r, 1, r * 1.25);
        if (r == rows / 2 && stop == u"rows")
            waitToBeKilled("rows");
    }
    QString error;
    if (!book.close(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("done\n");
    return 0;
}
