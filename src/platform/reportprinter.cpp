#include "platform/reportprinter.h"

#include "platform/boxguard.h"
#include "platform/core/apppaths.h"
#include "platform/core/privatefile.h"
#include "platform/modal.h"
#include "platform/prompt.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextTable>
#include <QToolBar>

#include <memory>
#include <optional>

namespace {

std::function<bool()> gPrinterCheck;

constexpr qreal mmPerInch = 25.4;

// Fonts other than this one give PDFs whose text layer reads back wrong; templates name it
// too, this only covers text they leave unstyled.
QFont defaultFont()
{
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPointSizeF(10);
    return font;
}

std::unique_ptr<QTextDocument> layoutOn(const QString &html, QPaintDevice *device)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(device);
    doc->setDefaultFont(defaultFont());
    doc->setDocumentMargin(0);
    // A null page size holds the layout back until the caller sets the real size (and a long
    // report its column widths): laid out once instead of two or three times.
    doc->setPageSize(QSizeF(0, 0));
    doc->setHtml(html);
    return doc;
}

QPageLayout layoutOf(const QSizeF &sizeMm, const QMarginsF &marginsMm)
{
    return QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter);
}

void drawPage(QPainter *painter, QTextDocument *doc, int page, const QSizeF &pageSize)
{
    painter->save();
    painter->translate(0, -page * pageSize.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, page * pageSize.height(), pageSize.width(), pageSize.height());
    context.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(painter, context);
    painter->restore();
}

// The time a slice of rows takes to lay out is what the program stands still for; a slice
// starts at about this many rows and then holds about kSlicePages pages.
constexpr int kFirstSliceRows = 240;
constexpr int kSlicePages = 8;

int countOf(const QRegularExpression &re, QStringView text)
{
    int n = 0;
    for (auto it = re.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

const QRegularExpression &rowTag()
{
    static const QRegularExpression re(QStringLiteral("<tr\\b"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The table that holds the report's rows, as every slice after the first repeats it: the
// body's opening tag (fonts) and the table's opening up to the first row (its header).
struct RowTable {
    QString bodyOpen;
    QString tableOpen;
    int rowsBefore = 0;      // table rows above the first report row
    QList<int> rowLines;     // table rows of each report row
};

// Only a table straight in the body is cut; one inside other elements would lose their style.
std::optional<RowTable> findRowTable(const RenderedReport &parts)
{
    static const QRegularExpression tableOpen(QStringLiteral("<table\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableClose(QStringLiteral("</table\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression body(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression element(
        QStringLiteral("<(/?)(table|tr|td|th|div|p|span|font|center|blockquote|ul|ol|li|dl|a|b|i|u|em|strong|pre|h[1-6])\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QString &head = parts.head;
    const qsizetype start = head.lastIndexOf(tableOpen);
    if (start < 0 || tableClose.match(head, start).hasMatch())
        return std::nullopt;
    RowTable t;
    qsizetype from = 0;
    const auto b = body.match(head);
    if (b.hasMatch() && b.capturedEnd() <= start) {
        t.bodyOpen = head.left(b.capturedEnd());
        from = b.capturedEnd();
    }
    QHash<QString, int> open;
    for (auto it = element.globalMatch(QStringView(head).mid(from, start - from)); it.hasNext();) {
        const auto m = it.next();
        open[m.captured(2).toLower()] += m.capturedLength(1) > 0 ? -1 : 1;
    }
    for (const int n : std::as_const(open))
        if (n != 0)
            return std::nullopt;
    t.tableOpen = head.mid(start);
    t.rowsBefore = countOf(rowTag(), t.tableOpen);
    t.rowLines.reserve(parts.rows.size());
    for (const QString &row : parts.rows) {
        const int lines = countOf(rowTag(), row);
        if (lines == 0)
            return std::nullopt;
        t.rowLines << lines;
    }
    return t;
}

QTextTable *largestTable(QTextFrame *frame)
{
    QTextTable *best = nullptr;
    for (QTextFrame *child : frame->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(child);
        if (table && (!best || table->rows() > best->rows()))
            best = table;
        QTextTable *inner = largestTable(child);
        if (inner && (!best || inner->rows() > best->rows()))
            best = inner;
    }
    return best;
}

// Each slice would size its columns by its own rows; they all take the widths the columns
// get from the first rows and from the longest text of each column.
QList<QTextLength> columnWidths(const RenderedReport &parts, const RowTable &t, QPaintDevice *device, qreal width)
{
    QList<qsizetype> longest, longestRow;
    for (qsizetype r = 0; r < parts.rows.size(); ++r) {
        const QString &row = parts.rows.at(r);
        int column = -1;
        qsizetype length = 0;
        bool inTag = false;
        auto close = [&] {
            if (column < 0)
                return;
            if (column >= longest.size()) {
                longest.resize(column + 1, -1);
                longestRow.resize(column + 1, 0);
            }
            if (length > longest.at(column)) {
                longest[column] = length;
                longestRow[column] = r;
            }
        };
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QChar c = row.at(i);
            if (inTag) {
                inTag = c != u'>';
            } else if (c == u'<') {
                inTag = true;
                const QStringView tag = QStringView(row).mid(i + 1, 2);
                if (tag.compare(u"td", Qt::CaseInsensitive) == 0 || tag.compare(u"th", Qt::CaseInsensitive) == 0) {
                    close();
                    ++column;
                    length = 0;
                } else if (tag.compare(u"tr", Qt::CaseInsensitive) == 0) {
                    close();
                    column = -1;
                }
            } else if (column >= 0) {
                ++length;
            }
        }
        close();
    }
    QList<qsizetype> sample;
    for (qsizetype r = 0; r < qMin<qsizetype>(kFirstSliceRows, parts.rows.size()); ++r)
        sample << r;
    for (const qsizetype r : std::as_const(longestRow))
        if (r >= kFirstSliceRows && !sample.contains(r))
            sample << r;
    QString html = t.bodyOpen + t.tableOpen;
    for (const qsizetype r : std::as_const(sample))
        html += parts.rows.at(r);
    html += QStringLiteral("</table>");
    auto doc = layoutOn(html, device);
    doc->setTextWidth(width);
    QTextTable *table = largestTable(doc->rootFrame());
    if (!table || table->rows() <= t.rowsBefore)
        return {};
    QList<qreal> left, right;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(t.rowsBefore, c);
        if (cell.columnSpan() != 1)
            return {};
        const QRectF r = doc->documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
        left << r.left();
        right << r.right();
    }
    QList<qreal> spans;
    qreal total = 0;
    for (int c = 0; c < left.size(); ++c) {
        const qreal gap = left.size() > 1 ? left.at(1) - right.at(0) : 0;
        const qreal span = c + 1 < left.size() ? left.at(c + 1) - left.at(c) : right.at(c) - left.at(c) + gap;
        if (span <= 0)
            return {};
        spans << span;
        total += span;
    }
    QList<QTextLength> widths;
    for (const qreal span : std::as_const(spans))
        widths << QTextLength(QTextLength::PercentageLength, span * 100 / total);
    return widths;
}

// One slice: rows [first, first + count) laid out on pages; the first `pages` of them are kept.
struct Slice {
    int first = 0;
    int count = 0;
    int pages = 0;
    bool last = false;
};

class SliceLayout
{
public:
    SliceLayout(const RenderedReport &parts, const RowTable &table, QPaintDevice *device, const QSizeF &pageSize)
        : mParts(parts), mTable(table), mDevice(device), mPageSize(pageSize),
          mColumns(columnWidths(parts, table, device, pageSize.width()))
    {
    }

    std::unique_ptr<QTextDocument> layout(int first, int count, bool last, QTextTable **rowsTable = nullptr) const
    {
        QString html = first == 0 ? mParts.head : mTable.bodyOpen + mTable.tableOpen;
        for (int r = first; r < first + count; ++r)
            html += mParts.rows.at(r);
        html += last ? mParts.tail : QStringLiteral("</table>");
        auto doc = layoutOn(html, mDevice);
        QTextTable *table = largestTable(doc->rootFrame());
        if (table && mColumns.size() == table->columns()) {
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(mColumns);
            table->setFormat(format);
        }
        doc->setPageSize(mPageSize);
        if (rowsTable)
            *rowsTable = table;
        return doc;
    }

    // Lays out the slice that starts at row `first`: its complete pages are kept, the rows on
    // its last page start the next slice. Null when the rows cannot be told apart in the table.
    std::unique_ptr<QTextDocument> next(int first, int wanted, Slice *slice) const
    {
        const int rows = int(mParts.rows.size());
        for (int count = qMin(wanted, rows - first);; count = qMin(count * 2, rows - first)) {
            const bool last = first + count == rows;
            QTextTable *table = nullptr;
            auto doc = layout(first, count, last, &table);
            *slice = Slice{first, count, doc->pageCount(), last};
            if (last)
                return doc;
            QList<int> lineStart;
            int line = mTable.rowsBefore;
            for (int r = first; r < first + count; ++r) {
                lineStart << line;
                line += mTable.rowLines.at(r);
            }
            if (!table || table->rows() != line)
                return nullptr;
            auto pageOf = [&](int tableRow) {
                const QTextBlock block = table->cellAt(tableRow, 0).firstCursorPosition().block();
                return int(doc->documentLayout()->blockBoundingRect(block).top() / mPageSize.height());
            };
            QList<int> firstPage, lastPage;
            for (int i = 0; i < count; ++i) {
                firstPage << pageOf(lineStart.at(i));
                lastPage << pageOf(lineStart.at(i) + mTable.rowLines.at(first + i) - 1);
            }
            // Keep the pages before the first row that reaches the last page; a row split
            // over two pages goes whole to the next slice.
            int keep = lastPage.last();
            int from = count - 1;
            for (;;) {
                from = int(std::find_if(lastPage.cbegin(), lastPage.cend(), [keep](int p) { return p >= keep; })
                           - lastPage.cbegin());
                if (firstPage.at(from) >= keep)
                    break;
                keep = firstPage.at(from);
            }
            if (from > 0 && keep > 0) {
                slice->count = from;
                slice->pages = keep;
                return doc;
            }
        }
    }

private:
    const RenderedReport &mParts;
    const RowTable &mTable;
    QPaintDevice *mDevice;
    QSizeF mPageSize;
    QList<QTextLength> mColumns;
};

// The progress of a long print job; the program keeps running between pages.
class PrintProgress
{
public:
    PrintProgress(QWidget *parent, int rows)
        : mGuard(parent ? parent : QApplication::activeWindow()),
          mDialog(QStringLiteral("正在准备打印页面..."), QStringLiteral("取消"), 0, rows,
                  parent ? parent : QApplication::activeWindow())
    {
        mDialog.setObjectName(QStringLiteral("ReportProgress"));
        mDialog.setWindowTitle(QStringLiteral("打印"));
        mDialog.setWindowModality(Qt::ApplicationModal);
        mDialog.setAutoClose(false);
        mDialog.setAutoReset(false);
        mDialog.setMinimumDuration(0);
        mDialog.setValue(0);
    }

    // False once the user has cancelled.
    bool update(int rowsDone, int pages)
    {
        mDialog.setLabelText(QStringLiteral("正在准备打印页面：第 %1 页").arg(pages));
        mDialog.setValue(rowsDone);
        QCoreApplication::processEvents();
        return !mDialog.wasCanceled();
    }

    // Sending the prepared pages to the printer is not stopped halfway.
    void sending()
    {
        mDialog.setCancelButton(nullptr);
        mDialog.setLabelText(QStringLiteral("正在打印..."));
    }

private:
    // The window that prints stays, and does not print again, while the pages are prepared.
    BoxGuard mGuard;
    QProgressDialog mDialog;
};

} // namespace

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

void ReportDocument::applyPageLayout(QPrinter *printer) const
{
    QSizeF size = mPage.sizeMm;
    const QMarginsF &m = mPage.marginsMm;
    if (mPage.continuous()) {
        const qreal dpi = printer->resolution();
        auto doc = layoutOn(mParts.html(), printer);
        doc->setTextWidth((size.width() - m.left() - m.right()) / mmPerInch * dpi);
        const qreal contentMm = doc->size().height() / dpi * mmPerInch;
        // A millimetre to spare, so rounding never pushes the last line onto a second page.
        size.setHeight(contentMm + m.top() + m.bottom() + 1);
    }
    printer->setPageLayout(layoutOf(size, m));
}

bool ReportDocument::paint(QPrinter *printer, QWidget *parent, bool *cancelled) const
{
    if (cancelled)
        *cancelled = false;
    const QSizeF pageSize = printer->pageLayout().paintRectPixels(printer->resolution()).size();
    const auto rowTable = mPage.continuous() || mParts.rows.size() <= kFirstSliceRows
                              ? std::nullopt
                              : findRowTable(mParts);
    QPainter painter;
    if (!rowTable) {
        auto doc = layoutOn(mParts.html(), printer);
        doc->setPageSize(pageSize);
        if (!painter.begin(printer))
            return false;
        const int pages = doc->pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i > 0 && !printer->newPage())
                return false;
            drawPage(&painter, doc.get(), i, pageSize);
        }
        return painter.end();
    }

    const SliceLayout slices(mParts, *rowTable, printer, pageSize);
    PrintProgress progress(parent, rowCount());
    const auto stop = [&] {
        if (cancelled)
            *cancelled = true;
        if (painter.isActive())
            painter.end();
        return false;
    };
    // A printer cannot take back what it was sent: its pages are laid out first, then sent.
    // A file or the preview takes each slice as it is laid out.
    const bool toPaper = printer->outputFormat() == QPrinter::NativeFormat;
    QList<Slice> plan;
    int pages = 0;
    int wanted = kFirstSliceRows;
    for (int first = 0; first < rowCount();) {
        Slice slice;
        auto doc = slices.next(first, wanted, &slice);
        if (!doc) {
            // The rows are not where the table's text said; the report goes whole.
            if (painter.isActive())
                return stop();
            return ReportDocument(mParts.html(), mPage).paint(printer, parent, cancelled);
        }
        if (toPaper) {
            plan << slice;
            pages += slice.pages;
        } else {
            if (!painter.isActive() && !painter.begin(printer))
                return false;
            for (int i = 0; i < slice.pages; ++i) {
                if (pages > 0 && !printer->newPage())
                    return stop();
                drawPage(&painter, doc.get(), i, pageSize);
                ++pages;
                if (!progress.update(first + slice.count * (i + 1) / slice.pages, pages))
                    return stop();
            }
        }
        if (!progress.update(first + slice.count, pages))
            return stop();
        wanted = qMax(16, slice.count * kSlicePages / qMax(1, slice.pages));
        first += slice.count;
    }
    if (toPaper) {
        progress.sending();
        if (!painter.begin(printer))
            return false;
        int sent = 0;
        for (const Slice &slice : std::as_const(plan)) {
            auto doc = slices.layout(slice.first, slice.count, slice.last);
            for (int i = 0; i < slice.pages; ++i) {
                if (sent > 0 && !printer->newPage())
                    return false;
                drawPage(&painter, doc.get(), i, pageSize);
                ++sent;
            }
            progress.update(slice.first + slice.count, sent);
        }
    }
    return painter.end();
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
              QWidget *parent)
{
    // Reports show members' and customers' details: the file is the user's alone.
    PrivateFile::create(file);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    if (layout)
        printer.setPageLayout(*layout);
    else
        doc.applyPageLayout(&printer);
    bool cancelled = false;
    if (!doc.paint(&printer, parent, &cancelled) || printer.printerState() == QPrinter::Error) {
        QFile::remove(file);
        if (error)
            *error = cancelled ? QString() : QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

QString fallbackPdfFile(const QString &name)
{
    const QString folder = AppPaths::folder(QStringLiteral("print"));
    QDir().mkpath(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString base = name.trimmed() + u'-' + stamp;
    if (AppPaths::fileInFolder(QStringLiteral("print"), base + QStringLiteral(".pdf")).isEmpty())
        base = QStringLiteral("report-") + stamp;
    QString file = AppPaths::fileInFolder(QStringLiteral("print"), base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = AppPaths::fileInFolder(QStringLiteral("print"), base + QStringLiteral("-%1.pdf").arg(n));
    return file;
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
    if (!writePdf(doc, file, &error, nullptr, parent)) {
        if (!error.isEmpty())
            Prompt::error(error, QStringLiteral("错误"), parent);
        return false;
    }
    Prompt::info(QStringLiteral("没有找到打印机，已打印到文件：\n%1").arg(QDir::toNativeSeparators(file)),
                 QStringLiteral("提示"), parent);
    return true;
}

void preview(const ReportDocument &doc, const QString &title, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    doc.applyPageLayout(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(title);
    dialog.setProperty("reportHtml", doc.html());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&doc, &dialog](QPrinter *p) {
        bool cancelled = false;
        // The first pages are prepared before the preview is on screen.
        doc.paint(p, dialog.isVisible() ? &dialog : dialog.parentWidget(), &cancelled);
        if (cancelled)
            QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
    });

    if (auto *toolbar = dialog.findChild<QToolBar *>()) {
        toolbar->addSeparator();
        QAction *save = toolbar->addAction(QStringLiteral("保存为PDF"));
        save->setObjectName(QStringLiteral("ActionSavePdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [&doc, &printer, &dialog] {
            QString file = PromptService::instance().saveFileName(
                &dialog, QStringLiteral("保存为PDF"), AppPaths::folder(QStringLiteral("print")),
                QStringLiteral("PDF (*.pdf)"));
            if (file.isEmpty())
                return;
            if (QFileInfo(file).suffix().compare(u"pdf", Qt::CaseInsensitive) != 0)
                file += QStringLiteral(".pdf");
            const QPageLayout layout = printer.pageLayout();
            QString error;
            if (!writePdf(doc, file, &error, &layout, &dialog) && !error.isEmpty())
                Prompt::error(error, QStringLiteral("错误"), &dialog);
        });
    }
    dialog.resize(900, 700);
    Modal::exec(&dialog);
}

bool previewTemplate(const QString &name, const ReportData &data, const ReportMarks &marks, QWidget *parent)
{
    ReportTemplate tpl;
    QString error;
    ReportDocument doc;
    if (!tpl.open(name, ReportTemplate::IfMissing::Fail, &error)
        || !ReportDocument::build(tpl.text(), data, marks, &doc, &error)) {
        Prompt::error(error, QStringLiteral("错误"), parent);
        return false;
    }
    preview(doc, tpl.name(), parent);
    return true;
}

} // namespace ReportOutput
