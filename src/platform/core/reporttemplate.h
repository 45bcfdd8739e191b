#pragma once

#include "platform/core/reportdata.h"

#include <QList>
#include <QMarginsF>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The report variables a template may print: "pjms" (the reprint mark), "dybj" (the print
// mark) and the named values of the calling window (a date range, a filter's text), read by
// their names without regard to letter case like every tag.
struct ReportMarks {
    QString reprintMark{}; // {{pjms}}
    QString printMark{};   // {{dybj}}
    QList<QPair<QString, QString>> variables{}; // {{RQ1}}, {{YW}}, ...
};

// Page size and margins, read from the template's <meta name="page-size"> and
// <meta name="page-margins"> (docs/templates.md). A height of 0 means continuous paper: the
// page is as long as its content.
struct PageSpec {
    QSizeF sizeMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};

    bool continuous() const { return sizeMm.height() <= 0; }
    bool operator==(const PageSpec &o) const { return sizeMm == o.sizeMm && marginsMm == o.marginsMm; }

    // False with a reason when a page meta tag is present but cannot be read.
    static bool parse(const QString &html, PageSpec *spec, QString *error);
};

// A filled template cut where its rows are: the text before the first row, each row's text and
// the text after the last row, so that a long report can be laid out a slice of rows at a time.
// Without a rows section (or with rows it cannot tell apart) everything is in `head`.
struct RenderedReport {
    QString head{};
    QStringList rows{};
    QString tail{};

    QString html() const { return head + rows.join(QString()) + tail; }
};

// One print template: an HTML file with Mustache tags in the folder report/ beside the
// executable, named by its file name without folder and extension.
class ReportTemplate
{
public:
    static QString folderName() { return QStringLiteral("report"); }
    static QString extension() { return QStringLiteral(".html"); }

    // The file of template `name` (trimmed): the file in report/ whose name is name + ".html" in
    // any letter case, else the path a new file of that name would have. Empty when the name
    // is empty or would leave the folder.
    static QString fileFor(const QString &name);

    enum class IfMissing { Fail, StartEmpty };
    // Reads the template of `name`. A missing file fails, or (StartEmpty) gives an empty
    // template that save() creates. Failures come with a message for the user.
    bool open(const QString &name, IfMissing ifMissing, QString *error);
    bool save(QString *error) const;

    QString name() const { return mName; }
    QString path() const { return mPath; }
    QString text() const { return mText; }
    void setText(const QString &text) { mText = text; }

    // Rows made of plain values are rendered once and copied with each row's values; tests
    // turn that off to compare with the template engine's own rendering of every row.
    static void setRowStamping(bool on);
    // Fills the tags with the data and marks. False with a reason when the template is malformed.
    static bool render(const QString &text, const ReportData &data, const ReportMarks &marks,
                       QString *html, QString *error);
    static bool render(const QString &text, const ReportData &data, const ReportMarks &marks,
                       RenderedReport *out, QString *error);
    bool render(const ReportData &data, const ReportMarks &marks, QString *html, QString *error) const
    {
        return render(mText, data, marks, html, error);
    }

private:
    QString mName;
    QString mPath;
    QString mText;
};
