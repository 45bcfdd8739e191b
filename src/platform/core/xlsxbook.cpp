#include "platform/core/xlsxbook.h"

#include "platform/core/numbertext.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <xlsxwriter.h>
#include <unzip.h>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The worksheet's XML with each cell value found in `noisy` replaced by its clean text, in
// one pass: replacing one noisy number after the other went over a year's sheet once for each
// of thousands of them.
QByteArray cleanedSheet(const QByteArray &xml, const QHash<QByteArray, QByteArray> &noisy)
{
    QByteArray out;
    out.reserve(xml.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = xml.indexOf("<v>", from);
        if (start < 0)
            break;
        const qsizetype value = start + 3;
        const qsizetype end = xml.indexOf("</v>", value);
        if (end < 0)
            break;
        const auto found = noisy.constFind(QByteArray::fromRawData(xml.constData() + value, end - value));
        if (found == noisy.cend()) {
            out.append(xml.constData() + from, end - from);
        } else {
            out.append(xml.constData() + from, value - from);
            out.append(found.value());
        }
        from = end;
    }
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}

// Puts `clean` in place of the number texts `noisy` in the worksheets of the workbook at
// `path`, rewriting the file; false when it cannot be read or written again.
bool cleanNumbers(const QString &path, const QHash<QByteArray, QByteArray> &noisy)
{
    QList<QPair<QByteArray, QByteArray>> parts;
    unzFile in = unzOpen64(QFile::encodeName(path).constData());
    if (!in)
        return false;
    int rc = unzGoToFirstFile(in);
    while (rc == UNZ_OK) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(in) != UNZ_OK)
            break;
        QByteArray data;
        data.reserve(qsizetype(info.uncompressed_size));
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(in, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        if (unzCloseCurrentFile(in) != UNZ_OK || n < 0)
            break;
        parts.append({QByteArray(name), data});
        rc = unzGoToNextFile(in);
    }
    unzClose(in);
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return false;
    for (auto &part : parts)
        if (part.first.startsWith("xl/worksheets/"))
            part.second = cleanedSheet(part.second, noisy);
    const QString temp = path + QStringLiteral(".part");
    zipFile out = zipOpen64(QFile::encodeName(temp).constData(), APPEND_STATUS_CREATE);
    if (!out)
        return false;
    bool ok = true;
    for (const auto &part : std::as_const(parts)) {
        zip_fileinfo info = {};
        // The sheet is compressed a second time here: the fastest level keeps a year's export
        // within seconds, for a file a little larger.
        ok = zipOpenNewFileInZip64(out, part.first.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_BEST_SPEED, part.second.size() > 0xffffffffLL ? 1 : 0) == ZIP_OK
            && zipWriteInFileInZip(out, part.second.constData(), unsigned(part.second.size())) == ZIP_OK
            && zipCloseFileInZip(out) == ZIP_OK;
        if (!ok)
            break;
    }
    ok = zipClose(out, nullptr) == ZIP_OK && ok;
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    QFile::remove(path);
    return QFile::rename(temp, path);
}

} // namespace

XlsxBook::XlsxBook(const QString &fileName, const QString &sheetName, Rows rows) : mFileName(fileName)
{
    lxw_workbook_options options = {};
    options.constant_memory = rows == Rows::InOrder ? LXW_TRUE : LXW_FALSE;
    mBook = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (!mBook) {
        mError = QStringLiteral("无法创建工作簿");
        return;
    }
    mSheet = workbook_add_worksheet(mBook, sheetName.toUtf8().constData());
    if (!mSheet)
        mError = QStringLiteral("无法创建工作表");
}

XlsxBook::~XlsxBook()
{
    // Not closed: nothing is written, only the memory is given back.
    if (mBook)
        lxw_workbook_free(mBook);
}

void XlsxBook::note(int lxwError)
{
    if (lxwError != LXW_NO_ERROR && mError.isEmpty())
        mError = QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(lxwError)));
}

lxw_format *XlsxBook::format(const Format &f)
{
    if (!mBook || f.isDefault())
        return nullptr;
    for (const auto &known : std::as_const(mFormats))
        if (known.first == f)
            return known.second;
    lxw_format *fmt = workbook_add_format(mBook);
    if (!f.fontName.isEmpty())
        format_set_font_name(fmt, f.fontName.toUtf8().constData());
    if (f.fontSize > 0)
        format_set_font_size(fmt, f.fontSize);
    if (f.text)
        format_set_num_format(fmt, "@");
    if (f.verticalCenter)
        format_set_align(fmt, LXW_ALIGN_VERTICAL_CENTER);
    mFormats.append({f, fmt});
    return fmt;
}

void XlsxBook::writeString(int row, int col, const QString &text, const Format &f)
{
    if (!mSheet)
        return;
    note(worksheet_write_string(mSheet, row, col, text.toUtf8().constData(), format(f)));
}

void XlsxBook::writeNumber(int row, int col, double value, const Format &f)
{
    if (!mSheet)
        return;
    note(worksheet_write_number(mSheet, row, col, value, format(f)));
    // A whole number the writer prints as it is (most quantities and ids).
    if (value == std::trunc(value) && std::abs(value) < 1e15 && !std::signbit(value))
        return;
    // The writer prints 16 significant digits; a workbook holds the number to 15, as shown.
    char written[64];
    std::snprintf(written, sizeof written, "%.16G", value);
    const QByteArray stored = NumberText::plain(value).toLatin1();
    if (stored != written)
        mNoisy.insert(written, stored);
}

void XlsxBook::writeBlank(int row, int col, const Format &f)
{
    if (!mSheet)
        return;
    note(worksheet_write_blank(mSheet, row, col, format(f)));
}

void XlsxBook::setColumns(int firstCol, int lastCol, double width, const Format &f)
{
    if (!mSheet)
        return;
    note(worksheet_set_column(mSheet, firstCol, lastCol, width < 0 ? LXW_DEF_COL_WIDTH : width, format(f)));
}

bool XlsxBook::close(QString *error)
{
    if (!mBook) {
        if (error)
            *error = mError;
        return false;
    }
    errno = 0;
    const lxw_error rc = workbook_close(mBook);
    const int sysError = errno;
    mBook = nullptr;
    mSheet = nullptr;
    if (rc != LXW_NO_ERROR) {
        QString reason = QString::fromUtf8(lxw_strerror(rc));
        if (sysError != 0)
            reason += QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(sysError)));
        if (error)
            *error = mFileName + QStringLiteral("：") + reason;
        return false;
    }
    if (!mError.isEmpty()) {
        if (error)
            *error = mError;
        return false;
    }
    if (!mNoisy.isEmpty() && !cleanNumbers(mFileName, mNoisy)) {
        if (error)
            *error = mFileName + QStringLiteral("：无法写入");
        return false;
    }
    return true;
}

QString XlsxBook::xlsxFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xlsx")
        return fileName;
    if (suffix == u"xls")
        return fileName + QLatin1Char('x');
    return fileName + QStringLiteral(".xlsx");
}
