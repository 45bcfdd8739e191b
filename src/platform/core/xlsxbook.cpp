#include "platform/core/xlsxbook.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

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
