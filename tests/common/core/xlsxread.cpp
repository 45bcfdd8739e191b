/*
 * Runs one of two embedded Python scripts on /usr/bin/python3 and parses the JSON it prints.
 * readXlsx loads the whole workbook with openpyxl and copies each sheet's cells and column widths
 * into XlsxSheet values. readXlsxValues streams only the first sheet's XML out of the zip and
 * returns just the values of the coordinates asked for. Both go through runReader, which hands
 * back standard output only when the script exits with code 0 within kReaderMs.
 */
#include "xlsxread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <optional>

namespace {

// Without `upto`, a cell is kept only when it has a value or a style. With it, the range grows to
// at least that coordinate and every cell inside is kept: upto "C5" on a sheet of two rows and one
// column reads A1 to C5. maxRow and maxColumn still report the sheet's own extent. Values JSON
// cannot hold, such as dates, go out as text through default=str.
const char *kScript = R"PY(
import json, sys
import openpyxl
from openpyxl.utils import get_column_letter, range_boundaries
path, upto = sys.argv[1], sys.argv[2]
wb = openpyxl.load_workbook(path)
out = []
for ws in wb.worksheets:
    cells = {}
    maxr, maxc = ws.max_row, ws.max_column
    if upto:
        c2, r2 = range_boundaries(upto + ":" + upto)[2:4]
        maxr, maxc = max(maxr, r2), max(maxc, c2)
    for row in ws.iter_rows(min_row=1, max_row=maxr, min_col=1, max_col=maxc):
        for c in row:
            if c.value is None and not upto and not c.has_style:
                continue
            cells[c.coordinate] = {
                "value": c.value, "type": c.data_type, "format": c.number_format,
                "font": c.font.name, "size": float(c.font.sz or 0),
                "quote": bool(c.quotePrefix), "valign": c.alignment.vertical or "",
            }
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
    out.append({"name": ws.title, "maxRow": ws.max_row, "maxColumn": ws.max_column,
                "cells": cells, "widths": widths})
print(json.dumps(out, ensure_ascii=False, default=str))
)PY";

// Only the values of some cells of the first sheet, read as a stream: a workbook of a year's
// rows takes openpyxl a minute on a loaded machine.
const char *kValuesScript = R"PY(
import json, sys, zipfile
import xml.etree.ElementTree as ET
path, wanted = sys.argv[1], set(sys.argv[2:])
ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(path)
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for _, e in ET.iterparse(z.open('xl/sharedStrings.xml')):
        if e.tag == ns + 'si':
            shared.append(''.join(t.text or '' for t in e.iter(ns + 't')))
            e.clear()
out = {}
for _, e in ET.iterparse(z.open('xl/worksheets/sheet1.xml')):
    if e.tag == ns + 'c':
        ref = e.get('r')
        if ref in wanted:
            kind, v = e.get('t'), e.find(ns + 'v')
            if kind == 's':
                out[ref] = shared[int(v.text)]
            elif kind == 'inlineStr':
                out[ref] = ''.join(t.text or '' for t in e.iter(ns + 't'))
            elif v is not None:
                out[ref] = v.text if kind == 'str' else float(v.text)
    elif e.tag == ns + 'row':
        e.clear()
print(json.dumps(out, ensure_ascii=False))
)PY";

// Generous: a big workbook read on a loaded machine; the test's own time limit still holds.
constexpr int kReaderMs = 240000;

// Runs `script` with `args`; its standard output, or nullopt with `error` saying why.
std::optional<QByteArray> runReader(const char *script, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    // A timeout leaves the process running, and state() tells that apart from a script that exited
    // with an error.
    if (!p.waitForFinished(kReaderMs) || p.exitCode() != 0) {
        if (error)
            *error = p.state() == QProcess::NotRunning ? QString::fromUtf8(p.readAllStandardError())
                                                       : QStringLiteral("the reader did not finish");
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

} // namespace

QHash<QString, QVariant> readXlsxValues(const QString &path, const QStringList &cells, QString *error)
{
    const std::optional<QByteArray> out = runReader(kValuesScript, QStringList{path} + cells, error);
    // A failed run gives an empty hash with `error` set. Text comes back as strings and numbers as
    // doubles, and a coordinate the script did not find is absent.
    return out ? QJsonDocument::fromJson(*out).object().toVariantHash() : QHash<QString, QVariant>();
}

XlsxFile readXlsx(const QString &path, const QString &cellsUpTo)
{
    XlsxFile file;
    // The error text goes straight into the result, so a failure returns `file` with ok false and
    // no sheets.
    const std::optional<QByteArray> out = runReader(kScript, {path, cellsUpTo}, &file.error);
    if (!out)
        return file;
    // The script prints one object per worksheet in workbook order, so `sheets` keeps that order.
    const QJsonArray sheets = QJsonDocument::fromJson(*out).array();
    for (const QJsonValue &s : sheets) {
        const QJsonObject o = s.toObject();
        XlsxSheet sheet;
        sheet.name = o.value(QStringLiteral("name")).toString();
        sheet.maxRow = o.value(QStringLiteral("maxRow")).toInt();
        sheet.maxColumn = o.value(QStringLiteral("maxColumn")).toInt();
        const QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QJsonObject c = it.value().toObject();
            XlsxCell cell;
            cell.value = c.value(QStringLiteral("value")).toVariant();
            cell.type = c.value(QStringLiteral("type")).toString();
            cell.numberFormat = c.value(QStringLiteral("format")).toString();
            cell.fontName = c.value(QStringLiteral("font")).toString();
            // A font without a size arrives as 0, because the script writes `sz or 0`.
            cell.fontSize = c.value(QStringLiteral("size")).toDouble();
            cell.quotePrefix = c.value(QStringLiteral("quote")).toBool();
            cell.verticalAlign = c.value(QStringLiteral("valign")).toString();
            sheet.cells.insert(it.key(), cell);
        }
        const QJsonObject widths = o.value(QStringLiteral("widths")).toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            sheet.columnWidths.insert(it.key(), it.value().toDouble());
        file.sheets.append(sheet);
    }
    // Set only after every sheet is copied.
    file.ok = true;
    return file;
}
