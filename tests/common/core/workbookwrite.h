#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Writes small workbooks for tests through /usr/bin/python3: .xls with xlwt, .xlsx with
// openpyxl, so the reader meets files as other programs write them.
// A cell is a QString (text), a double or int (number), a bool, a QDate (a number with a date
// format) or an invalid QVariant (left empty).
struct WorkbookSheet {
    QString name;
    QList<QVariantList> rows;
};

// `path` ends in ".xls" or ".xlsx"; `date1904`: the workbook counts days from 1904.
// Returns the error text, empty on success.
QString writeWorkbook(const QString &path, const QList<WorkbookSheet> &sheets, bool date1904 = false);
