/*
 * Two helpers for the purchase summary windows. readId turns an id field into the number a query
 * takes. previewSummary previews the summary data through a template, with the stored range and
 * the field text as variables.
 */
#include "reports/purchasesummaryreport.h"

#include "platform/prompt.h"
#include "platform/reportprinter.h"
#include "reports/core/purchasereports.h"

#include <QLineEdit>

bool PurchaseSummaryReport::readId(QLineEdit *field, qint64 *id)
{
    const QString text = field->text().trimmed();
    *id = 0;
    if (text.isEmpty())
        return true;
    // Examples: "12" gives 12 and true. Text that wholeNumber rejects prompts and returns false,
    // with id left at 0.
    const auto number = PurchaseReports::wholeNumber(text);
    if (!number) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
        return false;
    }
    *id = *number;
    return true;
}

void PurchaseSummaryReport::previewSummary(const QString &templateName, QLineEdit *field)
{
    ReportMarks marks;
    marks.variables = {{QStringLiteral("rq1"), mFilter.start},
                       {QStringLiteral("rq2"), mFilter.end},
                       {QStringLiteral("ks"), field->text()}};
    // Nothing is previewed when summaryReportData yields no data.
    if (const auto data = summaryReportData())
        ReportOutput::previewTemplate(templateName, *data, marks, this);
}
