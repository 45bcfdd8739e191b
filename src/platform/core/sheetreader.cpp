/*
 * Reads one worksheet of an Excel workbook into a Sheet of header names and value rows: the first
 * sheet named sheet1 in any case, else the first sheet. read() looks at the file's first bytes and
 * sends it to readXls (FreeXL) or to readXlsx (the unzip API and QXmlStreamReader). Both build a
 * grid of QVariant rows and pass it to toSheet, which takes the first row as the headers and drops
 * empty rows. readXlsx reads the workbook's sheet list, relationships, shared strings and styles
 * before the sheet itself, because sheet cells refer to shared strings and to date formats by
 * index.
 */
#include "platform/core/sheetreader.h"

#include "platform/core/numbertext.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>

#include <cmath>

// Both sides are trimmed and compared ignoring case, and the first match wins, so " Qty " finds a
// header "QTY". -1 means no header matches.
int Sheet::column(const QString &header) const
{
    const QString wanted = header.trimmed();
    for (int c = 0; c < headers.size(); ++c) {
        if (headers.at(c).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Outside the rows or past a row's cells, the result is an invalid QVariant.
QVariant Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
        return {};
    return rows.at(row).at(column);
}

// Dates come out as yyyy-MM-dd, doubles through NumberText::plain and bools as TRUE/FALSE.
// Anything else goes through toString, so a missing cell gives an empty string.
QString Sheet::text(int row, int column) const
{
    const QVariant v = cell(row, column);
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
        return NumberText::plain(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return v.toString();
    }
}

namespace {

// The header row becomes the names; rows entirely empty are dropped, so trailing blank lines a
// spreadsheet keeps do not become work rows.
Sheet toSheet(const QString &name, QList<QVariantList> grid)
{
    Sheet sheet;
    sheet.name = name;
    if (grid.isEmpty())
        return sheet;
    for (const QVariant &v : grid.takeFirst())
        sheet.headers << (v.typeId() == QMetaType::Double ? NumberText::plain(v.toDouble()) : v.toString());
    for (QVariantList &row : grid) {
        bool empty = true;
        for (const QVariant &v : row) {
            // A cell counts as content unless it is invalid or an empty string. A row of empty
            // strings is dropped, but a row holding a single 0 is kept.
            if (v.isValid() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                empty = false;
        }
        if (empty)
            continue;
        // Short rows are padded to the header count; longer rows keep their extra cells.
        while (row.size() < sheet.headers.size())
            row << QVariant();
        sheet.rows << row;
    }
    return sheet;
}

// The first name equal to "sheet1" ignoring case, else index 0.
int chooseSheet(const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(QStringLiteral("sheet1"), Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

// ---- .xls ----------------------------------------------------------------------------------

SheetReader::Result readXls(const QString &path)
{
    SheetReader::Result result;
    const void *handle = nullptr;
    // A handle that is set despite a failed open is still closed.
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        result.error = QStringLiteral("not a readable Excel 97-2003 workbook");
        return result;
    }
    unsigned int count = 0;
    // If the call fails, count stays 0 and the workbook is reported as having no sheet.
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    QStringList names;
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        names << QString::fromUtf8(name ? name : "");
    }
    if (names.isEmpty()) {
        freexl_close(handle);
        result.error = QStringLiteral("the workbook has no sheet");
        return result;
    }
    const int index = chooseSheet(names);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        result.error = QStringLiteral("the sheet cannot be read");
        return result;
    }
    QList<QVariantList> grid;
    // The grid is the full rows × columns rectangle the sheet reports; a cell that cannot be read
    // becomes an invalid QVariant.
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                row << QVariant();
                continue;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                // Integers become doubles, so numbers have one type as they do in readXlsx.
                row << QVariant(double(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                row << QVariant(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // Times are handed over as text and stay text.
            case FREEXL_CELL_TIME:
                row << QVariant(QString::fromUtf8(v.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                // The first ten characters are read as yyyy-MM-dd, so a date-time keeps only its
                // date. Text that does not parse gives an invalid QDate.
                row << QVariant(QDate::fromString(QString::fromLatin1(v.value.text_value).left(10),
                                                  QStringLiteral("yyyy-MM-dd")));
                break;
            default:
                row << QVariant();
            }
        }
        grid << row;
    }
    freexl_close(handle);
    result.sheet = toSheet(names.at(index), grid);
    result.ok = true;
    return result;
}

// ---- .xlsx ---------------------------------------------------------------------------------

class Zip
{
public:
    // Owns the archive handle and closes it on destruction; a failed open leaves it null and
    // isOpen() false.
    explicit Zip(const QString &path) : mFile(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Zip()
    {
        if (mFile)
            unzClose(mFile);
    }
    bool isOpen() const { return mFile != nullptr; }

    // The member's bytes; false when it is missing or damaged. Names are compared without
    // regard to case, as writers differ in "xl/sharedStrings.xml" and the like.
    bool read(const QString &name, QByteArray &out)
    {
        out.clear();
        // Case mode 2 makes the name lookup ignore letter case.
        if (unzLocateFile(mFile, name.toUtf8().constData(), 2) != UNZ_OK)
            return false;
        if (unzOpenCurrentFile(mFile) != UNZ_OK)
            return false;
        // The entry is read in 64 KiB chunks.
        char buffer[65536];
        int n;
        // The read returns 0 at the end of the entry and a negative value on an error. Only a
        // clean end counts, and closing the entry must also succeed.
        while ((n = unzReadCurrentFile(mFile, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        const bool crcOk = unzCloseCurrentFile(mFile) == UNZ_OK;
        return n == 0 && crcOk;
    }

private:
    unzFile mFile;
};

// Excel's serial day number as a date, in the 1900 system (with its phantom 29 February 1900)
// or the 1904 system.
QDate serialToDate(double serial, bool date1904)
{
    // The small epsilon keeps a serial a hair below a whole day from falling to the day before;
    // floor drops the time of day, so 45000.75 is day 45000.
    const qint64 days = static_cast<qint64>(std::floor(serial + 1e-9));
    if (date1904)
        return QDate(1904, 1, 1).addDays(days);
    // In the 1900 system serial 1 is 1900-01-01 and 59 is 1900-02-28. From 60 on the base moves
    // back a day: 60 also gives 1900-02-28, and 61 gives 1900-03-01.
    if (days < 60)
        return QDate(1899, 12, 31).addDays(days);
    return QDate(1899, 12, 30).addDays(days);
}

// Built-in format ids in these ranges count as dates; custom formats are judged by their code in
// isDateFormatCode.
bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// A custom number format shows a date when it has day, month or year codes outside quoted
// text, escapes and brackets (colours, locales, elapsed times).
bool isDateFormatCode(const QString &code)
{
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (quoted) {
            if (ch == u'"')
                quoted = false;
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            ++bracket;
        } else if (ch == u']') {
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            plain += ch.toLower();
        }
    }
    // Any y, d, m or e left over makes it a date format.
    return plain.contains(u'y') || plain.contains(u'd') || plain.contains(u'm') || plain.contains(u'e');
}

// A missing attribute gives an empty string.
QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// "AB12" -> 27 (0-based column); -1 for a reference without letters.
int columnOfReference(const QString &ref)
{
    // "AB12": A gives 1, then B gives 1 × 26 + 2 = 28, and 28 - 1 = 27. Lower-case letters count
    // as upper case, and reading stops at the first non-letter, so "$A1" gives -1.
    int col = 0;
    int letters = 0;
    for (const QChar ch : ref) {
        if (!ch.isLetter())
            break;
        col = col * 26 + (ch.toUpper().unicode() - u'A' + 1);
        ++letters;
    }
    return letters ? col - 1 : -1;
}

// The text of an <si> or <is> element: every <t> below it, phonetic runs (<rPh>) left out.
QString readRichText(QXmlStreamReader &xml)
{
    // The reader must stand on the opening element. Reading ends at its matching end tag, and the
    // phonetic counter lets nested <rPh> runs be skipped along with every <t> inside them.
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QString resolveTarget(const QString &target)
{
    // "/xl/worksheets/sheet2.xml" loses its slash, and a relative "worksheets/sheet2.xml" becomes
    // "xl/worksheets/sheet2.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

SheetReader::Result readXlsx(const QString &path)
{
    SheetReader::Result result;
    Zip zip(path);
    if (!zip.isOpen()) {
        result.error = QStringLiteral("not a readable workbook");
        return result;
    }
    QByteArray bytes;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), bytes)) {
        result.error = QStringLiteral("the file is no Excel workbook (xl/workbook.xml missing)");
        return result;
    }
    QStringList names;
    QStringList relIds;
    bool date1904 = false;
    {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QString v = attribute(xml, "date1904");
                date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (xml.name() == QLatin1String("sheet")) {
                names << attribute(xml, "name");
                QString rid;
                // Attributes are matched by local name, so the relationship id is found whatever
                // its namespace prefix is; sheetId has another local name and is not taken.
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                }
                relIds << rid;
            }
        }
        if (xml.hasError()) {
            result.error = QStringLiteral("damaged workbook: ") + xml.errorString();
            return result;
        }
    }
    if (names.isEmpty()) {
        result.error = QStringLiteral("the workbook has no sheet");
        return result;
    }
    const int index = chooseSheet(names);

    // The path guessed from the sheet's position is used when the relationships part is missing or
    // has no entry with the sheet's id.
    QString sheetPath = QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1);
    if (zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), bytes)) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            // If several relationships carry the id, the last one wins.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")
                && attribute(xml, "Id") == relIds.at(index))
                sheetPath = resolveTarget(attribute(xml, "Target"));
        }
    }

    QStringList shared;
    // Cells of type s refer to these strings by their position in this list.
    if (zip.read(QStringLiteral("xl/sharedStrings.xml"), bytes)) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                shared << readRichText(xml);
        }
    }

    // Which cell styles (the index in a cell's s attribute) show a date.
    QList<bool> dateStyle;
    if (zip.read(QStringLiteral("xl/styles.xml"), bytes)) {
        QSet<int> customDates;
        QXmlStreamReader xml(bytes);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                // Custom formats come before cellXfs in the styles part, so customDates is filled
                // before the xf entries are checked.
                if (xml.name() == QLatin1String("numFmt")) {
                    if (isDateFormatCode(attribute(xml, "formatCode")))
                        customDates.insert(attribute(xml, "numFmtId").toInt());
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                    const int id = attribute(xml, "numFmtId").toInt();
                    dateStyle << (isBuiltinDateFormat(id) || customDates.contains(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    if (!zip.read(sheetPath, bytes)) {
        result.error = QStringLiteral("the sheet cannot be read: ") + sheetPath;
        return result;
    }
    QList<QVariantList> grid;
    QXmlStreamReader xml(bytes);
    // -1 means no row has started; cells before the first row element are skipped.
    int rowIndex = -1;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const QString r = attribute(xml, "r");
            // The r attribute is 1-based, and without one the row follows the previous row. A row
            // with r="5" after r="2" adds empty rows at indexes 2 and 3, which toSheet later
            // drops.
            rowIndex = r.isEmpty() ? rowIndex + 1 : r.toInt() - 1;
            while (grid.size() <= rowIndex)
                grid << QVariantList();
            nextColumn = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c") || rowIndex < 0)
            continue;
        const QString ref = attribute(xml, "r");
        // A cell without a reference takes the column after the previous cell of the row.
        const int col = ref.isEmpty() ? nextColumn : columnOfReference(ref);
        nextColumn = col + 1;
        const QString type = attribute(xml, "t");
        const int style = attribute(xml, "s").toInt();
        QString raw;
        QString inlineText;
        bool hasInline = false;
        // Reads up to the cell's end tag, taking the value element and any inline text; other
        // children such as formulas are passed over.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    raw = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = readRichText(xml);
                    hasInline = true;
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        QVariant value;
        // Shared-string indexes outside the list leave the value invalid. Formula strings and
        // error codes are kept as text, booleans are true only for "1", and ISO dates keep their
        // first ten characters. A number whose style is a date becomes a QDate, other numbers stay
        // doubles, and text that is not a number stays text. A cell with no value and no type
        // stays invalid.
        if (type == QLatin1String("s")) {
            const int i = raw.toInt();
            if (i >= 0 && i < shared.size())
                value = shared.at(i);
        } else if (type == QLatin1String("inlineStr")) {
            value = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            value = hasInline ? inlineText : raw;
        } else if (type == QLatin1String("b")) {
            value = raw.trimmed() == QLatin1String("1");
        } else if (type == QLatin1String("d")) {
            value = QDate::fromString(raw.left(10), QStringLiteral("yyyy-MM-dd"));
        } else if (!raw.isEmpty()) {
            bool ok = false;
            const double number = raw.toDouble(&ok);
            if (ok && style >= 0 && style < dateStyle.size() && dateStyle.at(style))
                value = serialToDate(number, date1904);
            else if (ok)
                value = number;
            else
                value = raw;
        }
        QVariantList &row = grid[rowIndex];
        // A cell whose reference has no letters is dropped, though its row was already made.
        if (col < 0)
            continue;
        while (row.size() <= col)
            row << QVariant();
        row[col] = value;
    }
    // A damaged sheet fails as a whole, even after some cells were read.
    if (xml.hasError()) {
        result.error = QStringLiteral("damaged sheet: ") + xml.errorString();
        return result;
    }
    result.sheet = toSheet(names.at(index), grid);
    result.ok = true;
    return result;
}

} // namespace

namespace SheetReader {

Result read(const QString &path)
{
    // The file is opened only to look at its first eight bytes, then closed again; each reader
    // opens the path itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Result r;
        r.error = QStringLiteral("cannot open the file: ") + file.errorString();
        return r;
    }
    const QByteArray head = file.read(8);
    file.close();
    // Files that begin as a zip archive go to readXlsx, and those with the eight-byte signature
    // below go to readXls. Anything else fails, including a file too short to match either.
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path);
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return readXls(path);
    Result r;
    r.error = QStringLiteral("the file is no Excel workbook");
    return r;
}

} // namespace SheetReader
