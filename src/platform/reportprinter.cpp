#include "platform/reportprinter.h"

#include "platform/core/apppaths.h"
#include "platform/core/privatefile.h"
#include "platform/modal.h"
#include "platform/prompt.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QToolBar>

#include <memory>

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
    doc->setHtml(html);
    return doc;
}

QPageLayout layoutOf(const QSizeF &sizeMm, const QMarginsF &marginsMm)
{
    return QPageLayout(QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter);
}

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
    QString html;
    if (!ReportTemplate::render(templateText, data, marks, &html, error))
        return false;
    *out = ReportDocument(html, page);
    return true;
}

void ReportDocument::applyPageLayout(QPrinter *printer) const
{
    QSizeF size = mPage.sizeMm;
    const QMarginsF &m = mPage.marginsMm;
    if (mPage.continuous()) {
        const qreal dpi = printer->resolution();
        auto doc = layoutOn(mHtml, printer);
        doc->setTextWidth((size.width() - m.left() - m.right()) / mmPerInch * dpi);
        const qreal contentMm = doc->size().height() / dpi * mmPerInch;
        // A millimetre to spare, so rounding never pushes the last line onto a second page.
        size.setHeight(contentMm + m.top() + m.bottom() + 1);
    }
    printer->setPageLayout(layoutOf(size, m));
}

bool ReportDocument::paint(QPrinter *printer) const
{
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    auto doc = layoutOn(mHtml, printer);
    doc->setPageSize(page.size());
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const int pages = doc->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer->newPage())
            return false;
        painter.save();
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * page.height(), page.width(), page.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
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

bool writePdf(const ReportDocument &doc, const QString &file, QString *error, const QPageLayout *layout)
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
    if (!doc.paint(&printer) || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file));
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
        if (!doc.paint(&printer) || printer.printerState() == QPrinter::Error) {
            Prompt::error(QStringLiteral("打印失败：%1").arg(printer.printerName()), QStringLiteral("错误"), parent);
            return false;
        }
        return true;
    }
    // No printer on this computer: the report goes into a file the user can print elsewhere.
    const QString file = fallbackPdfFile(name);
    QString error;
    if (!writePdf(doc, file, &error)) {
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
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc](QPrinter *p) { doc.paint(p); });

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
            if (!writePdf(doc, file, &error, &layout))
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
