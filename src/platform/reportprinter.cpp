#include "platform/reportprinter.h"

#include "platform/boxguard.h"
#include "platform/core/apppaths.h"
#include "platform/core/filecommit.h"
#include "platform/modal.h"
#include "platform/printprogress.h"
#include "platform/prompt.h"
#include "platform/reportpages.h"
#include "platform/reportpreview.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

std::function<bool()> gPrinterCheck;

// From this many rows on, filling a report and setting up its pages run on a worker thread
// behind the progress dialog: below it they take less than a blink.
constexpr int kBesideRows = 2000;

// A step of the file's writing that ends by then shows no progress of its own.
constexpr int kQuietMs = 300;

// A paper the page set-up knows (A4 turned to landscape, say) where the size is one, so that
// opening the page set-up and confirming it keeps the paper; any other size as it stands.
QPageLayout layoutOf(const QSizeF &sizeMm, const QMarginsF &marginsMm)
{
    const QPageSize::PageSizeId id = QPageSize::id(sizeMm, QPageSize::Millimeter, QPageSize::FuzzyOrientationMatch);
    if (id != QPageSize::Custom) {
        const QPageSize paper(id);
        const QSizeF standard = paper.size(QPageSize::Millimeter);
        const bool turned = (sizeMm.width() > sizeMm.height()) != (standard.width() > standard.height());
        return QPageLayout(paper, turned ? QPageLayout::Landscape : QPageLayout::Portrait, marginsMm,
                           QPageLayout::Millimeter);
    }
    return QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter);
}


// Whether the PDF at `path` ends with the end-of-file mark the writer puts last.
bool endsWithPdfEnd(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 5)
        return false;
    f.seek(qMax<qint64>(0, f.size() - 64));
    return f.readAll().contains("%%EOF");
}

} // namespace

QString ReportDocument::heading() const
{
    // Only the part above the rows is read, so a long report costs no more than a short one.
    const QString &head = mParts.head;
    static const QRegularExpression title(QStringLiteral("<title\\b[^>]*>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression body(QStringLiteral("<body\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression firstBlock(QStringLiteral("<(p|h[1-6])\\b[^>]*>(.*?)</\\1\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
    const auto plain = [](const QString &html) {
        return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
    };
    if (const QRegularExpressionMatch m = title.match(head); m.hasMatch() && !plain(m.captured(1)).isEmpty())
        return plain(m.captured(1));
    const qsizetype start = qMax<qsizetype>(0, head.indexOf(body));
    const QRegularExpressionMatch m = firstBlock.match(head, start);
    // A block after the first table is no heading of the report.
    const qsizetype table = head.indexOf(QLatin1String("<table"), start, Qt::CaseInsensitive);
    if (!m.hasMatch() || (table >= 0 && m.capturedStart() > table))
        return QString();
    return plain(m.captured(2));
}

bool ReportDocument::build(const QString &templateText, const ReportData &data, const ReportMarks &marks,
                           ReportDocument *out, QString *error)
{
    PageSpec page;
    QString message;
    if (!PageSpec::parse(templateText, &page, &message)) {
        if (error)
            *error = QStringLiteral("模版有错误：%1").arg(message);
        return false;
    }
    RenderedReport parts;
    if (!ReportTemplate::render(templateText, data, marks, &parts, error))
        return false;
    *out = ReportDocument(parts, page);
    return true;
}

bool ReportDocument::fill(const QString &templateText, const ReportData &data, const ReportMarks &marks,
                          ReportDocument *out, QString *error, QWidget *parent)
{
    if (data.rows.size() < kBesideRows)
        return build(templateText, data, marks, out, error);
    struct Job {
        bool ok = false;
        ReportDocument doc;
        QString error;
    };
    // Owned by the worker too: a cancelled job finishes on its own and is dropped.
    auto job = std::make_shared<Job>();
    PrintProgress progress(parent, 0);
    if (!progress.runBeside([job, templateText, data, marks] {
            job->ok = build(templateText, data, marks, &job->doc, &job->error);
        })) {
        if (error)
            error->clear();
        return false;
    }
    if (error)
        *error = job->error;
    if (job->ok)
        *out = std::move(job->doc);
    return job->ok;
}

void ReportDocument::applyPageLayout(QPrinter *printer) const
{
    QSizeF size = mPage.sizeMm;
    const QMarginsF &m = mPage.marginsMm;
    if (mPage.continuous()) {
        const qreal contentMm =
            ReportPages::contentHeightMm(mParts, size.width() - m.left() - m.right(), printer->resolution());
        // A millimetre to spare, so rounding never pushes the last line onto a second page.
        size.setHeight(contentMm + m.top() + m.bottom() + 1);
    }
    printer->setPageLayout(layoutOf(size, m));
}

bool ReportDocument::paint(QPrinter *printer, QWidget *parent, bool *cancelled) const
{
    if (cancelled)
        *cancelled = false;
    const std::unique_ptr<ReportPages> set = pages(printer->pageLayout(), printer->resolution(), parent);
    if (!set) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    ReportPages &pages = *set;
    QPainter painter;
    if (pages.complete()) {
        if (!painter.begin(printer))
            return false;
        for (int i = 0; i < pages.pageCount(); ++i) {
            if (i > 0 && !printer->newPage())
                return false;
            pages.paint(&painter, i);
        }
        return painter.end();
    }

    PrintProgress progress(parent, pages.rowsTotal());
    // The user's 取消, or a printer that took no more (a file the disk refused): only the
    // first is a cancel, the second a failure to report.
    const auto stop = [&](bool byUser) {
        if (cancelled)
            *cancelled = byUser;
        if (painter.isActive())
            painter.end();
        return false;
    };
    // A printer cannot take back what it was sent: its pages are laid out first, then sent.
    // A file or the preview takes each page as it is laid out.
    const bool toPaper = printer->outputFormat() == QPrinter::NativeFormat;
    int sent = 0;
    const auto send = [&](int upTo) {
        for (; sent < upTo; ++sent) {
            if (sent > 0 && !printer->newPage())
                return false;
            pages.paint(&painter, sent);
        }
        return true;
    };
    if (!toPaper && !painter.begin(printer))
        return false;
    for (bool more = true; more;) {
        more = pages.prepareMore();
        if (!toPaper && !send(pages.pageCount()))
            return stop(false);
        if (!progress.update(pages.rowsDone(), pages.pageCount()))
            return stop(true);
    }
    if (toPaper) {
        progress.sending();
        if (!painter.begin(printer))
            return false;
        for (int i = 0; i < pages.pageCount(); ++i) {
            if (!send(i + 1))
                return false;
            if (i % 8 == 7)
                progress.update(pages.rowsTotal(), i + 1);
        }
    }
    return painter.end();
}

std::unique_ptr<ReportPages> ReportDocument::pages(const QPageLayout &layout, int resolution, QWidget *parent) const
{
    if (rowCount() < kBesideRows)
        return std::make_unique<ReportPages>(mParts, mPage, layout, resolution);
    // Setting up a long report's pages measures every row: seconds for a year of them.
    auto made = std::make_shared<std::unique_ptr<ReportPages>>();
    PrintProgress progress(parent, 0);
    const RenderedReport parts = mParts;
    const PageSpec page = mPage;
    QThread *here = QThread::currentThread();
    if (!progress.layOutBeside([made, parts, page, layout, resolution, here] {
            *made = std::make_unique<ReportPages>(parts, page, layout, resolution);
            (*made)->giveTo(here);
        }))
        return nullptr;
    return std::move(*made);
}

namespace ReportOutput {

bool hasDefaultPrinter()
{
    if (gPrinterCheck)
        return gPrinterCheck();
    return !QPrinterInfo::defaultPrinter().isNull();
}

void setPrinterCheck(std::function<bool()> check)
{
    gPrinterCheck = std::move(check);
}

bool writePdf(const ReportDocument &doc, const QString &file, QString *error, const QPageLayout *layout,
              QWidget *parent, QString *written)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (layout)
        printer.setPageLayout(*layout);
    else
        doc.applyPageLayout(&printer);
    return paintToFile(doc, &printer, file, error, parent, written);
}

bool paintToFile(const ReportDocument &doc, QPrinter *printer, const QString &file, QString *error, QWidget *parent,
                 QString *written)
{
    // Reports show members' and customers' details: a new file is the user's alone. It is put
    // in place once whole, so a cancelled or failed report leaves a file of that name as it was.
    // Shared with the worker that puts it on the disk: after a 取消 meanwhile, whichever side
    // comes second removes the temporary file.
    const auto commit = std::make_shared<FileCommit>(file, FileCommit::Access::OwnerOnly);
    // The program's own dated name gives way to a file another copy of the program put there.
    if (written)
        commit->claimFreeName();
    const auto failed = [&] {
        if (error)
            *error = QStringLiteral("无法保存PDF：") + commit->error();
        return false;
    };
    const auto cancelled = [&] {
        if (error)
            error->clear();
        return false;
    };
    // A write of this name this program cancelled may still be ending on a worker.
    if (!PrintProgress::waitForEarlierWrite(parent, file))
        return cancelled();
    if (!commit->open())
        return failed();
    printer->setOutputFileName(commit->tempPath());
    bool byUser = false;
    const bool painted = doc.paint(printer, parent, &byUser) && printer->printerState() != QPrinter::Error;
    // The printer goes on naming the file the user chose (the print dialog offers it again).
    printer->setOutputFileName(file);
    if (!painted) {
        if (byUser) {
            commit->discard();
            return cancelled();
        }
        commit->fail(0);
        return failed();
    }
    // Putting the file on the disk takes as long as the disk makes it (a year's report is tens
    // of megabytes, and other writers may keep the disk busy), so it runs beside the program,
    // under the progress the pages were written under.
    PrintPacer pacer(parent, kQuietMs);
    if (!pacer.runBeside(
            [commit] {
                // The PDF writer does not say when the disk refused a part: a whole file ends
                // with its end-of-file mark.
                if (!endsWithPdfEnd(commit->tempPath()))
                    commit->fail(0);
                else
                    commit->sync();
            },
            [](PrintProgress &p) { return p.writing(); }))
        return cancelled(); // the worker may still hold the file: it is left to the last side
    if (!commit->commit())
        return failed();
    if (written)
        *written = commit->file();
    return true;
}

QString fallbackPdfFile(const QString &name)
{
    const QString folder = AppPaths::folder(QStringLiteral("print"));
    QDir().mkpath(folder);
    removePrintLeftovers();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString base = name.trimmed() + u'-' + stamp;
    if (name.trimmed().isEmpty() || AppPaths::fileInFolder(QStringLiteral("print"), base + QStringLiteral(".pdf")).isEmpty())
        base = QStringLiteral("report-") + stamp;
    QString file = AppPaths::fileInFolder(QStringLiteral("print"), base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = AppPaths::fileInFolder(QStringLiteral("print"), base + QStringLiteral("-%1.pdf").arg(n));
    return file;
}

void removePrintLeftovers()
{
    FileCommit::removeLeftovers(AppPaths::folder(QStringLiteral("print")));
}

bool print(const ReportDocument &doc, const QString &name, QWidget *parent)
{
    if (hasDefaultPrinter()) {
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        printer.setDocName(name);
        doc.applyPageLayout(&printer);
        bool cancelled = false;
        if (!doc.paint(&printer, parent, &cancelled) || printer.printerState() == QPrinter::Error) {
            if (cancelled)
                return false;
            Prompt::error(QStringLiteral("打印失败：%1").arg(printer.printerName()), QStringLiteral("错误"), parent);
            return false;
        }
        return true;
    }
    // No printer on this computer: the report goes into a file the user can print elsewhere.
    const QString file = fallbackPdfFile(name);
    QString error;
    QString written;
    if (!writePdf(doc, file, &error, nullptr, parent, &written)) {
        if (!error.isEmpty())
            Prompt::error(error, QStringLiteral("错误"), parent);
        return false;
    }
    Prompt::info(QStringLiteral("没有找到打印机，已打印到文件：\n%1").arg(QDir::toNativeSeparators(written)),
                 QStringLiteral("提示"), parent);
    return true;
}

QString previewTitle(const ReportDocument &doc, const QString &fallback)
{
    const QString heading = doc.heading();
    return QStringLiteral("打印预览 - ") + (heading.isEmpty() ? fallback : heading);
}

void preview(const ReportDocument &doc, const QString &title, QWidget *parent)
{
    ReportPreviewDialog dialog(doc, parent);
    if (!dialog.ready())
        return;
    dialog.setWindowTitle(title);
    // Joining a year's rows into one text would stand the program still; short reports only.
    if (doc.rowCount() < kBesideRows)
        dialog.setProperty("reportHtml", doc.html());
    Modal::exec(&dialog);
}

bool previewTemplate(const QString &name, const ReportData &data, const ReportMarks &marks, QWidget *parent)
{
    ReportTemplate tpl;
    QString error;
    ReportDocument doc;
    if (!tpl.open(name, ReportTemplate::IfMissing::Fail, &error)
        || !ReportDocument::fill(tpl.text(), data, marks, &doc, &error, parent)) {
        if (!error.isEmpty())
            Prompt::error(error, QStringLiteral("错误"), parent);
        return false;
    }
    preview(doc, previewTitle(doc, tpl.name()), parent);
    return true;
}

} // namespace ReportOutput
