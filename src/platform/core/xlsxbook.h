#pragma once

#include "platform/core/filecommit.h"

#include <QByteArray>
#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// How one cell looks.
struct XlsxFormat {
    QString fontName;       // empty: the workbook's default font
    double fontSize = 0;    // 0: the default size
    bool text = false;      // number format "@"
    bool verticalCenter = false;
    bool operator==(const XlsxFormat &o) const
    {
        return fontName == o.fontName && fontSize == o.fontSize && text == o.text
            && verticalCenter == o.verticalCenter;
    }
    bool isDefault() const { return *this == XlsxFormat(); }
};

// A new .xlsx workbook with one worksheet, written when close() is called (libxlsxwriter),
// whole or not at all: it is written under a temporary name beside the file and put in place
// once complete (FileCommit); a book dropped unclosed leaves nothing and an existing file as it was.
// Rows and columns count from 0. Text goes into string cells, so digit strings keep their
// leading zeros and no tab or apostrophe is needed to keep them text.
class XlsxBook
{
public:
    using Format = XlsxFormat;

    enum class Rows {
        AnyOrder, // cells kept until close() and written in any order
        InOrder,  // each row goes to a temporary file once the next begins: a large sheet is not
                  // held in memory, and a row before the last one written can no longer be written
    };

    XlsxBook(const QString &fileName, const QString &sheetName, Rows rows = Rows::AnyOrder);
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    void writeString(int row, int col, const QString &text, const Format &format = {});
    void writeNumber(int row, int col, double value, const Format &format = {});
    // An empty cell that carries a format.
    void writeBlank(int row, int col, const Format &format);
    // Width (in characters; < 0 keeps the default) and format of whole columns.
    void setColumns(int firstCol, int lastCol, double width, const Format &format = {});

    QString fileName() const { return mFileName; }
    // Why the book cannot be written, in Chinese with the file's name; empty while it can. The
    // target is checked when the book is made, so an unwritable folder or a name that cannot be
    // used is known before any row is written.
    QString error() const { return mCommit.error(); }

    // Writes the file and puts it in place. False with a reason when anything failed on the
    // way or the file could not be written.
    bool close(QString *error);
    // close() in two steps: writeOut() writes the whole workbook under its temporary name (on
    // any thread), commit() then puts it in place. Abandoned between the two (取消 while
    // it was written), nothing is put in place.
    bool writeOut(QString *error);
    bool commit(QString *error);

    // The .xlsx name to write for a name the user chose: ".xlsx" is added when the name has
    // no extension, and an ".xls" extension becomes ".xlsx" (the content is .xlsx either way).
    static QString xlsxFileName(const QString &fileName);

private:
    lxw_format *format(const Format &f);
    void note(int lxwError);

    lxw_workbook *mBook = nullptr;
    lxw_worksheet *mSheet = nullptr;
    QList<QPair<Format, lxw_format *>> mFormats;
    QString mFileName;
    FileCommit mCommit;
    // Numbers the writer's 16 digits would show with float noise ("9.800000000000001"), with
    // the text they are stored as instead ("9.8"); close() puts those into the sheet.
    QHash<QByteArray, QByteArray> mNoisy;
};
