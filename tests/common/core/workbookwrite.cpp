/*
 * Turns sheets of QVariant cells into a JSON spec and pipes it to an embedded Python script on
 * /usr/bin/python3, which builds the workbook with openpyxl when the path ends in .xlsx and with
 * xlwt otherwise. Cells travel as [kind, value] pairs or null. The script turns "d" pairs back
 * into dates with a date format and skips nulls, which leaves those cells empty. The caller gets
 * python's standard error as the failure text, or an empty string.
 */
#include "workbookwrite.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// openpyxl counts rows and columns from 1 and xlwt from 0, so both branches put the first row at
// the top of the sheet. The sheet openpyxl creates by default is removed, so only the given sheets
// remain.
const char *kScript = R"PY(
import datetime, json, sys
spec = json.load(sys.stdin)
path = spec["path"]

def value(c):
    if c is None:
        return None
    kind, v = c
    if kind == "d":
        return datetime.date.fromisoformat(v)
    return v

if path.endswith(".xlsx"):
    import openpyxl
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    if spec["date1904"]:
        wb.epoch = CALENDAR_MAC_1904
    for s in spec["sheets"]:
        ws = wb.create_sheet(s["name"])
        for r, row in enumerate(s["rows"], start=1):
            for c, cell in enumerate(row, start=1):
                v = value(cell)
                if v is None:
                    continue
                x = ws.cell(row=r, column=c, value=v)
                if isinstance(v, datetime.date):
                    x.number_format = "yyyy-mm-dd"
    wb.save(path)
else:
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = bool(spec["date1904"])
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for s in spec["sheets"]:
        ws = wb.add_sheet(s["name"])
        for r, row in enumerate(s["rows"]):
            for c, cell in enumerate(row):
                v = value(cell)
                if v is None:
                    continue
                if isinstance(v, datetime.date):
                    ws.write(r, c, v, date_style)
                else:
                    ws.write(r, c, v)
    wb.save(path)
)PY";

// Int, LongLong and Double all go as doubles, and any other type goes as its string form; for
// example QVariant(QDate(2024, 1, 31)) gives ["d", "2024-01-31"].
QJsonValue cellJson(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QJsonValue::Null;
    case QMetaType::QDate:
        return QJsonArray{QStringLiteral("d"), v.toDate().toString(Qt::ISODate)};
    case QMetaType::Bool:
        return QJsonArray{QStringLiteral("b"), v.toBool()};
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return QJsonArray{QStringLiteral("n"), v.toDouble()};
    default:
        return QJsonArray{QStringLiteral("s"), v.toString()};
    }
}

} // namespace

QString writeWorkbook(const QString &path, const QList<WorkbookSheet> &sheets, bool date1904)
{
    QJsonArray sheetArray;
    for (const WorkbookSheet &s : sheets) {
        QJsonArray rows;
        for (const QVariantList &row : s.rows) {
            QJsonArray cells;
            for (const QVariant &v : row)
                cells << cellJson(v);
            rows << cells;
        }
        sheetArray << QJsonObject{{QStringLiteral("name"), s.name}, {QStringLiteral("rows"), rows}};
    }
    const QJsonObject spec{{QStringLiteral("path"), path}, {QStringLiteral("sheets"), sheetArray},
                           {QStringLiteral("date1904"), date1904}};
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kScript)});
    if (!python.waitForStarted())
        return QStringLiteral("python3 did not start");
    // The spec is written whole and the write channel closed, so the script's json.load on stdin
    // sees the end of input.
    python.write(QJsonDocument(spec).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QString::fromUtf8(python.readAllStandardError());
    return {};
}
