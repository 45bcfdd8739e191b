#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One worksheet of a workbook as values: the first row gives the column names, the rows below
// are the data. Cells are QString (text), double (number), bool, QDate (a number shown with a
// date format), or an invalid QVariant (empty).
struct Sheet {
    QString name;
    QStringList headers;
    QList<QVariantList> rows;

    // Column of a header name, trimmed and without regard to letter case; -1 when none.
    int column(const QString &header) const;
    QVariant cell(int row, int column) const;
    // A cell as text: dates "yyyy-MM-dd", numbers as general number text, empty as "".
    QString text(int row, int column) const;
};

// Reads workbooks: Excel 97-2003 (.xls, by libfreexl) and Office Open XML (.xlsx). The kind is
// told by the file's content, not its name. The sheet named "sheet1" (any letter case) is
// read, else the first sheet.
namespace SheetReader {

struct Result {
    bool ok = false;
    QString error; // why the file could not be read
    Sheet sheet;
};

Result read(const QString &path);

} // namespace SheetReader
