#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads a written .xlsx back through /usr/bin/python3 and openpyxl, so tests see the file as
// another program does.
struct XlsxCell {
    QVariant value;       // string, double or invalid for an empty cell
    QString type;         // openpyxl's data type: "s" string, "n" number
    QString numberFormat; // "General", "@", ...
    QString fontName;
    double fontSize = 0;
    bool quotePrefix = false;
    QString verticalAlign;
};

struct XlsxSheet {
    QString name;
    int maxRow = 0;
    int maxColumn = 0;
    QHash<QString, XlsxCell> cells; // by coordinate, "A3"
    QHash<QString, double> columnWidths; // by column letter, when set

    XlsxCell cell(const QString &coordinate) const { return cells.value(coordinate); }
    QVariant value(const QString &coordinate) const { return cells.value(coordinate).value; }
};

struct XlsxFile {
    bool ok = false;
    QString error;
    QList<XlsxSheet> sheets;
};

// `cellsUpTo`: read cells A1 to this coordinate even when empty (formats of empty cells).
XlsxFile readXlsx(const QString &path, const QString &cellsUpTo = QString());

// The values of `cells` ("A4") of the first sheet: strings or doubles; a cell missing or empty
// is absent. Fast on a year's rows, where readXlsx is slow.
QHash<QString, QVariant> readXlsxValues(const QString &path, const QStringList &cells, QString *error = nullptr);
