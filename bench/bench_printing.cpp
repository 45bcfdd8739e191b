// Printing a long result: the year's prescription sales register (cfdj) and the year's goods
// sales summary (spxs) through their real queries and templates, into a PDF file and into the
// preview. The argument is the number of rows printed (0: all of them).
//
//   BM_Pdf           the filled template into a PDF file (what "打印机" without a printer does)
//   BM_AfterOk       from "确定" to the preview on screen with its first page: filling, the
//                    pages set up and the first one drawn
//   BM_Fill          filling the template with the rows (what comes before the first page)
//   BM_FirstPage     the pages of the report set up and the first one drawn for the screen
//   BM_PreviewShown  from the preview's start to the preview on screen with its first page
//                    drawn (the pages counter: those prepared by then)
//   BM_OneDocument   the layout this program used before: every row in one text document,
//                    paginated and painted at once (for the before/after comparison only)
//   BM_PreviewComplete  from "确定" to the preview with every page prepared ("共 N 页"), then
//                    closed: stall_ms the longest stop while it came up and its pages were
//                    prepared, close_ms the longest while it closed and the report was freed
//                    (the longest over the runs)
//   BM_Pdf/goods_sales_slow_disk  BM_Pdf on a disk that takes a second to take the finished
//                    file (a disk kept busy by other writers). Each BM_Pdf reports stall_ms,
//                    the longest stop, and finish_ms, the stop from the last turn of the event
//                    loop to the file in place (the longest over the runs)
//
//   PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_printing
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)

#include "benchdb.h"
#include "stallwatch.h"

#include "platform/core/filecommit.h"
#include "platform/core/reportdata.h"
#include "platform/core/reporttemplate.h"
#include "platform/modal.h"
#include "platform/reportpages.h"
#include "platform/reportpreview.h"
#include "platform/reportprinter.h"
#include "reports/core/gsprecords.h"
#include "reports/core/retailsalesqueries.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QCoreApplication>
#include <QPrinter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

std::unique_ptr<BenchDatabase> gDb;

enum Report { Prescriptions, GoodsSales };

ReportData readRows(const PickQuery &p)
{
    QSqlQuery q = runForwardOnly(p);
    if (!q.isActive())
        return ReportData();
    return ReportData::fromQuery(q);
}

// The year's rows of a report, read once.
const ReportData &yearRows(Report report)
{
    static std::map<Report, ReportData> cache;
    auto it = cache.find(report);
    if (it != cache.end())
        return it->second;
    ReportData data;
    if (report == Prescriptions) {
        GspRecords::Filters f;
        f.start = QStringLiteral("2025-01-01");
        f.end = QStringLiteral("2025-12-31");
        data = GspRecords::withDateRange(readRows(GspRecords::query(GspRecords::Register::Prescriptions, f)), f.start,
                                         f.end);
    } else {
        RetailSalesQueries::Filter f;
        f.start = QStringLiteral("2025-01-01");
        f.end = QStringLiteral("2025-12-31");
        data = readRows(RetailSalesQueries::goodsSummary(f));
    }
    return cache.emplace(report, std::move(data)).first->second;
}

// The year's rows of a report (the first state.range(0) of them, 0: all) and its template.
bool sourceOf(benchmark::State &state, Report report, ReportData *data, ReportTemplate *tpl)
{
    if (!openOnce(gDb)) {
        state.SkipWithError("no database");
        return false;
    }
    *data = yearRows(report);
    if (state.range(0) > 0 && data->rows.size() > state.range(0))
        data->rows.resize(state.range(0));
    QString error;
    if (!tpl->open(report == Prescriptions ? QStringLiteral("cfdj") : QStringLiteral("spxs"),
                   ReportTemplate::IfMissing::Fail, &error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    state.counters["rows"] = double(data->rows.size());
    return true;
}

bool documentOf(benchmark::State &state, Report report, ReportDocument *doc)
{
    ReportData data;
    ReportTemplate tpl;
    if (!sourceOf(state, report, &data, &tpl))
        return false;
    QString error;
    if (!ReportDocument::build(tpl.text(), data,
                               ReportMarks{{}, {}, {{QStringLiteral("RQ1"), QStringLiteral("2025-01-01")},
                                                  {QStringLiteral("RQ2"), QStringLiteral("2025-12-31")}}},
                               doc, &error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    return true;
}

// What the preview does with the dialog: shown until its first page is drawn, then closed.
// `shown` gets the time on `clock` by then and `pages` the pages prepared; `atShown` runs then.
std::function<int(QDialog *)> untilFirstPage(const QElapsedTimer &clock, qint64 *shown, int *pages,
                                             const std::function<void()> &atShown = {})
{
    return [&clock, shown, pages, atShown](QDialog *d) {
        auto *preview = qobject_cast<ReportPreviewDialog *>(d);
        d->show();
        while (preview->shownPages().isEmpty() && clock.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        *shown = clock.nsecsElapsed();
        if (atShown)
            atShown();
        *pages = preview->pageCount();
        d->hide();
        return int(QDialog::Accepted);
    };
}

// `diskMs`: a disk that takes that long to take the finished file (FileCommit's hook runs where
// the file is flushed to the disk), as one shared with busy writers does.
void BM_Pdf(benchmark::State &state, Report report, int diskMs = 0)
{
    ReportDocument doc;
    if (!documentOf(state, report, &doc))
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    if (diskMs > 0)
        FileCommit::setWrittenHook([diskMs](const QString &) {
            QThread::msleep(diskMs);
            return 0;
        });
    qint64 stall = 0;
    qint64 finish = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        // Since the last turn of the event loop: at the end, the finish of the file.
        QElapsedTimer since;
        since.start();
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, [&since] { since.restart(); });
        turns.start(2);
        QString error;
        if (!ReportOutput::writePdf(doc, file, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        finish = qMax(finish, since.elapsed());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        watch.stop();
        stall = qMax(stall, watch.longestGapMs());
    }
    FileCommit::setWrittenHook({});
    state.counters["stall_ms"] = double(stall);
    state.counters["finish_ms"] = double(finish);
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}

void BM_PreviewShown(benchmark::State &state, Report report)
{
    ReportDocument doc;
    if (!documentOf(state, report, &doc))
        return;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        qint64 shown = 0;
        Modal::ScopedHook hook(untilFirstPage(t, &shown, &pages));
        t.start();
        ReportOutput::preview(doc, QStringLiteral("preview"));
        state.SetIterationTime(double(shown) / 1e9);
    }
    state.counters["pages"] = pages;
}

// Fills the template with the rows and shows the preview, as "确定" in the print module does;
// false (the benchmark skipped) when the template does not fill. The document is gone when it
// returns.
bool fillAndPreview(benchmark::State &state, const ReportTemplate &tpl, const ReportData &data)
{
    ReportDocument doc;
    QString error;
    if (!ReportDocument::fill(tpl.text(), data, ReportMarks{}, &doc, &error, nullptr)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    ReportOutput::preview(doc, QStringLiteral("preview"));
    return true;
}

// From "确定" in the print module to the preview on screen with its first page drawn: the
// template filled beside the program, the pages set up, the first one drawn (stall_ms: the
// longest the event loop stood still meanwhile).
void BM_AfterOk(benchmark::State &state, Report report)
{
    ReportData data;
    ReportTemplate tpl;
    if (!sourceOf(state, report, &data, &tpl))
        return;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        qint64 shown = 0;
        StallWatch watch;
        Modal::ScopedHook hook(untilFirstPage(t, &shown, &pages, [&watch] { watch.stop(); }));
        t.start();
        if (!fillAndPreview(state, tpl, data))
            return;
        state.SetIterationTime(double(shown) / 1e9);
        state.counters["stall_ms"] = double(watch.longestGapMs());
    }
    state.counters["pages"] = pages;
}

// Filling the template with the rows: what happens between "确定" and the first page.
void BM_Fill(benchmark::State &state, Report report)
{
    ReportData data;
    ReportTemplate tpl;
    if (!sourceOf(state, report, &data, &tpl))
        return;
    QString error;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ReportDocument filled;
        ReportDocument::build(tpl.text(), data, ReportMarks{}, &filled, &error);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// The first page as a preview shows it: the pages set up on the report and the first one
// drawn; the rest are laid out later.
void BM_FirstPage(benchmark::State &state, Report report)
{
    ReportDocument doc;
    if (!documentOf(state, report, &doc))
        return;
    QPrinter printer(QPrinter::HighResolution);
    doc.applyPageLayout(&printer);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto pages = doc.pages(printer.pageLayout(), printer.resolution());
        if (!pages->prepare(0)) {
            state.SkipWithError("no page");
            return;
        }
        benchmark::DoNotOptimize(pages->pageImage(0, QSize(800, 566)));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// From "确定" to the preview with every page prepared, then closed: the preview is left open
// until it counts all of its pages, as a user waiting for "共 N 页" would.
void BM_PreviewComplete(benchmark::State &state, Report report)
{
    ReportData data;
    ReportTemplate tpl;
    if (!sourceOf(state, report, &data, &tpl))
        return;
    int pages = 0;
    qint64 stall = 0;
    qint64 close = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        qint64 complete = 0;
        std::optional<StallWatch> coming(std::in_place);
        std::optional<StallWatch> closing;
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *preview = qobject_cast<ReportPreviewDialog *>(d);
            d->show();
            while (!preview->complete() && t.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            complete = t.nsecsElapsed();
            pages = preview->pageCount();
            coming->stop();
            closing.emplace();
            d->hide();
            return int(QDialog::Accepted);
        });
        t.start();
        if (!fillAndPreview(state, tpl, data))
            return;
        if (closing)
            closing->stop();
        state.SetIterationTime(double(complete) / 1e9);
        stall = qMax(stall, coming->longestGapMs());
        close = qMax(close, closing ? closing->longestGapMs() : -1);
    }
    state.counters["pages"] = pages;
    state.counters["stall_ms"] = double(stall);
    state.counters["close_ms"] = double(close);
}

// The former layout, kept here to compare with: one document of every row.
void BM_OneDocument(benchmark::State &state, Report report)
{
    ReportDocument doc;
    if (!documentOf(state, report, &doc))
        return;
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("one.pdf")));
        doc.applyPageLayout(&printer);
        const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        QTextDocument text;
        text.documentLayout()->setPaintDevice(&printer);
        QFont font(QStringLiteral("WenQuanYi Zen Hei"));
        font.setPointSizeF(10);
        text.setDefaultFont(font);
        text.setDocumentMargin(0);
        text.setHtml(doc.html());
        text.setPageSize(page);
        QPainter painter(&printer);
        pages = text.pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                printer.newPage();
            painter.save();
            painter.translate(0, -i * page.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, i * page.height(), page.width(), page.height());
            text.documentLayout()->draw(&painter, context);
            painter.restore();
        }
        painter.end();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["pages"] = pages;
}

} // namespace

BENCHMARK_CAPTURE(BM_Pdf, prescriptions, Prescriptions)->Arg(2000)->Arg(8000)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Pdf, goods_sales, GoodsSales)->Arg(2000)->Arg(8000)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_AfterOk, prescriptions, Prescriptions)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_AfterOk, goods_sales, GoodsSales)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Fill, prescriptions, Prescriptions)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FirstPage, prescriptions, Prescriptions)->Arg(2000)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstPage, goods_sales, GoodsSales)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PreviewShown, prescriptions, Prescriptions)->Arg(2000)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PreviewComplete, goods_sales, GoodsSales)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Pdf, goods_sales_slow_disk, GoodsSales, 1000)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_OneDocument, prescriptions, Prescriptions)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OneDocument, goods_sales, GoodsSales)->Arg(2000)->Arg(4000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv, [] { gDb.reset(); });
}
