/*
 * Runs the poppler command-line tools as child processes and reads their standard output:
 * pdftotext supplies the text, and pdfinfo's report is matched line by line for the page count and
 * first page size.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A tool that is missing, runs past 30 seconds, crashes or exits nonzero yields a null string,
    // which callers see as an unreadable file.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

namespace PdfText {

QString text(const QString &file)
{
    // The final "-" sends the text to standard output instead of a file.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                              file, QStringLiteral("-")});
}

QString simplified(const QString &file)
{
    return text(file).simplified();
}

int pageCount(const QString &file)
{
    const auto m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                       .match(run(QStringLiteral("pdfinfo"), {file}));
    // -1 when pdfinfo gives no Pages line, for instance because the file cannot be read.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pageSize(const QString &file)
{
    const auto m = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                      QRegularExpression::MultilineOption)
                       .match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

} // namespace PdfText
