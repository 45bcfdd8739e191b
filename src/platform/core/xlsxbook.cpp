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

// Whether an XML part, of which `head` is the beginning and `tail` the end, is whole: it ends
// by closing the element it opens with.
bool wholeXml(const QByteArray &head, const QByteArray &tail)
{
    qsizetype at = 0;
    while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!'))
        ++at;
    if (at < 0)
        return false;
    qsizetype end = at + 1;
    while (end < head.size() && head[end] != ' ' && head[end] != '>' && head[end] != '/' && head[end] != '\r'
           && head[end] != '\n')
        ++end;
    const QByteArray root = head.mid(at + 1, end - at - 1);
    const QByteArray last = tail.trimmed();
    return !root.isEmpty() && (last.endsWith("</" + root + '>') || (head == tail && last.endsWith("/>")));
}

// Whether every XML part of the workbook at `path` is whole. The writer does not notice when
// the disk refuses its own temporary files (a full disk, the system's temporary folder full):
// it then zips cut parts and says nothing, and the workbook does not open.
bool wholeParts(const QString &path)
{
    unzFile in = unzOpen64(QFile::encodeName(path).constData());
    if (!in)
        return false;
    bool whole = true;
    int rc = unzGoToFirstFile(in);
    while (rc == UNZ_OK && whole) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(in) != UNZ_OK) {
            whole = false;
            break;
        }
        const QByteArray part(name);
        if (part.endsWith(".xml") || part.endsWith(".rels")) {
            // Only the beginning and the end are kept: a year's sheet is not held in memory.
            constexpr int kEnds = 512;
            QByteArray head, tail;
            char buffer[65536];
            int n = 0;
            while ((n = unzReadCurrentFile(in, buffer, sizeof buffer)) > 0) {
                if (head.size() < kEnds)
                    head.append(buffer, qMin(n, int(kEnds - head.size())));
                tail.append(buffer, n);
                if (tail.size() > kEnds)
                    tail = tail.right(kEnds);
            }
            whole = n == 0 && wholeXml(head, info.uncompressed_size <= kEnds ? head : tail);
        }
        if (unzCloseCurrentFile(in) != UNZ_OK)
            whole = false;
        rc = unzGoToNextFile(in);
    }
    unzClose(in);
    return whole && rc == UNZ_END_OF_LIST_OF_FILE;
}

// Puts `clean` in place of the number texts `noisy` in the worksheets of the workbook at
// `path`, rewriting that file (its temporary name: a failure leaves nothing to undo); false
// with the system's error, when there is one, when it cannot be read or written again.
bool cleanNumbers(const QString &path, const QHash<QByteArray, QByteArray> &noisy, int *sysError)
{
    *sysError = 0;
    QList<QPair<QByteArray, QByteArray>> parts;
    unzFile in = unzOpen64(QFile::encodeName(path).constData());
    if (!in) {
        *sysError = errno;
        return false;
    }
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
    // Every part is read: the file is written again from the start.
    errno = 0;
    zipFile out = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!out) {
        *sysError = errno;
        return false;
    }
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
    if (!ok)
        *sysError = errno;
    const bool closed = zipClose(out, nullptr) == ZIP_OK;
    if (ok && !closed)
        *sysError = errno;
    return ok && closed;
}

// The reason of a writer's error in Chinese (its own text is English).
QString lxwReason(lxw_error rc)
{
    switch (rc) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法写入");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("超出工作表的范围（最多 1048576 行）");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("单元格的文字太长");
    default:
        return QStringLiteral("写入工作簿失败");
    }
}

} // namespace

XlsxBook::XlsxBook(const QString &fileName, const QString &sheetName, Rows rows)
    : mFileName(fileName), mCommit(fileName)
{
    if (!mCommit.open())
        return;
    lxw_workbook_options options = {};
    options.constant_memory = rows == Rows::InOrder ? LXW_TRUE : LXW_FALSE;
    errno = 0;
    mBook = workbook_new_opt(QFile::encodeName(mCommit.tempPath()).constData(), &options);
    if (!mBook) {
        mCommit.fail(errno, errno == 0 ? QStringLiteral("无法创建工作簿") : QString());
        mCommit.discard();
        return;
    }
    mSheet = workbook_add_worksheet(mBook, sheetName.toUtf8().constData());
    if (!mSheet)
        mCommit.fail(0, QStringLiteral("无法创建工作表"));
}

XlsxBook::~XlsxBook()
{
    // Not closed: nothing is written, only the memory is given back (the temporary file goes
    // with mCommit).
    if (mBook)
        lxw_workbook_free(mBook);
}

void XlsxBook::note(int lxwError)
{
    if (lxwError != LXW_NO_ERROR)
        mCommit.fail(0, lxwReason(static_cast<lxw_error>(lxwError)));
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
    return writeOut(error) && commit(error);
}

bool XlsxBook::writeOut(QString *error)
{
    const auto failed = [&] {
        mCommit.discard();
        if (error)
            *error = mCommit.error();
        return false;
    };
    if (!mBook)
        return failed();
    errno = 0;
    const lxw_error rc = workbook_close(mBook);
    const int sysError = errno;
    mBook = nullptr;
    mSheet = nullptr;
    if (rc != LXW_NO_ERROR) {
        // The system's reason (a full disk, say) where there is one, else the writer's.
        mCommit.fail(sysError, sysError == 0 ? lxwReason(rc) : QString());
        return failed();
    }
    if (!mCommit.error().isEmpty())
        return failed();
    if (!wholeParts(mCommit.tempPath())) {
        mCommit.fail(0);
        return failed();
    }
    int cleanError = 0;
    if (!mNoisy.isEmpty() && !cleanNumbers(mCommit.tempPath(), mNoisy, &cleanError)) {
        mCommit.fail(cleanError);
        return failed();
    }
    if (!mCommit.sync())
        return failed();
    return true;
}

bool XlsxBook::commit(QString *error)
{
    if (mCommit.commit())
        return true;
    if (error)
        *error = mCommit.error();
    return false;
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
