// One workbook writer for the kill tests: writes an export-like workbook to a file and stops
// where it is told, so a test can kill it there. Prints one line when it gets there and
// flushes it:
//   rows      rows are being written (the file is not yet being written)
//   written   the workbook is whole under its temporary name, not yet put in place
//   done      put in place (with --stop none)
//
//   pharmacy_filewrite FILE --rows N --stop rows|written|none

#include "platform/core/diskfailure.h"
#include "platform/core/filecommit.h"
#include "platform/core/xlsxbook.h"

#include <QCommandLineParser>
#include <QCoreApplication>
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
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return 2;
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
