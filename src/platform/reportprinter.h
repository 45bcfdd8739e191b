#pragma once

#include "platform/core/reporttemplate.h"

#include <QString>

#include <functional>
#include <memory>

class QPageLayout;
class QPrinter;
class ReportPages;
class QWidget;

// A report filled with its data, ready for a printer, a preview or a PDF file. Layout happens
// on the printer's own resolution, so font sizes in pt and widths in % print the same on
// every device.
class ReportDocument
{
public:
    ReportDocument() = default;
    ReportDocument(const QString &html, const PageSpec &page) : mParts{html}, mPage(page) {}
    ReportDocument(const RenderedReport &parts, const PageSpec &page) : mParts(parts), mPage(page) {}

    // Fills the template text with the data; false with a reason when the template (tags or
    // page settings) is malformed.
    static bool build(const QString &templateText, const ReportData &data, const ReportMarks &marks,
                      ReportDocument *out, QString *error);

    // As build(), for the print module: a long report is filled on a worker thread behind the
    // print progress dialog over `parent`, so the program stays alive; false with an empty
    // error when the user cancels.
    static bool fill(const QString &templateText, const ReportData &data, const ReportMarks &marks,
                     ReportDocument *out, QString *error, QWidget *parent);

    QString html() const { return mParts.html(); }
    PageSpec page() const { return mPage; }
    // The report's own heading, as filled: its <title>, else the text of the body's first
    // paragraph or heading (the title line every shipped template opens with); empty when it
    // has neither.
    QString heading() const;
    int rowCount() const { return int(mParts.rows.size()); }

    // The template's page size and margins; continuous paper is cut to the content's height.
    void applyPageLayout(QPrinter *printer) const;
    // Paints every page on the printer's current page layout. A long report is laid out a slice
    // of rows at a time behind a progress dialog (over `parent`) that keeps the program alive
    // and can be cancelled; false when cancelled (*cancelled set) or when the printer fails.
    // On a real printer the pages are all prepared before the first one is sent, so a
    // cancelled job prints nothing.
    bool paint(QPrinter *printer, QWidget *parent = nullptr, bool *cancelled = nullptr) const;
    // The pages on `layout` at `resolution` dpi, laid out as they are asked for (a preview).
    // A long report's pages are set up on a worker thread behind the print progress over
    // `parent`; null when the user cancels that.
    std::unique_ptr<ReportPages> pages(const QPageLayout &layout, int resolution, QWidget *parent = nullptr) const;

private:
    RenderedReport mParts;
    PageSpec mPage;
};

namespace ReportOutput {

// Whether this computer has a default printer. Tests replace the check so that nothing they
// do reaches a real printer; an empty function restores the real check.
bool hasDefaultPrinter();
void setPrinterCheck(std::function<bool()> check);

// Writes a PDF file, on the template's page layout or on `layout` when given. A long report
// shows its progress over `parent`; when the user cancels it no file is left and the result
// is false with an empty error. With `written` the name is the program's own choice: should a
// file of that name appear meanwhile (another copy of the program), the PDF goes in under the
// next free name ("-2", …), and `written` names the file written. Without it the name is the
// user's, and a file put there by another writer after the start is not replaced: a failure.
bool writePdf(const ReportDocument &doc, const QString &file, QString *error,
              const QPageLayout *layout = nullptr, QWidget *parent = nullptr, QString *written = nullptr);

// Paints `doc` on `printer` into the PDF file `file` (a printer the print dialog set to print to
// a file, or writePdf()'s own), put in place whole or not at all: the printer writes beside it
// under a temporary name (FileCommit) and names `file` again afterwards. A failure is false
// with its reason and the file; a long report the user cancels is false with an empty error.
bool paintToFile(const ReportDocument &doc, QPrinter *printer, const QString &file, QString *error,
                 QWidget *parent = nullptr, QString *written = nullptr);

// The file print() writes for report `name` when there is no printer: print/<name>-<time>.pdf
// beside the executable, never one that exists already (report-<time>.pdf for a report
// without a name). The print dialog proposes it too.
QString fallbackPdfFile(const QString &name);

// Removes what writes into print/ that never finished left there (FileCommit::removeLeftovers):
// the names there carry the time, so nothing writes over them. Run at start and before each
// new file there.
void removePrintLeftovers();

// Prints on the default printer without a dialog. With no printer the report goes into a
// PDF file in print/ and the user is told its name. Failures are reported to the user; a
// cancelled long report returns false without a message.
bool print(const ReportDocument &doc, const QString &name, QWidget *parent = nullptr);

// The caption of the preview of `doc`: "打印预览 - " and its heading (`fallback`, the template's
// name, when it has none).
QString previewTitle(const ReportDocument &doc, const QString &fallback);

// The preview window (zoom, page set-up, print, save as PDF), shown modally.
// The dialog carries the filled HTML in its property "reportHtml".
void preview(const ReportDocument &doc, const QString &title, QWidget *parent = nullptr);

// The preview of template `name` from report/ (any letter case) filled with `data` and the
// variables in `marks`. A missing or malformed template is reported to the user; false then,
// and when the user cancels filling a long one.
bool previewTemplate(const QString &name, const ReportData &data, const ReportMarks &marks,
                     QWidget *parent = nullptr);

} // namespace ReportOutput
