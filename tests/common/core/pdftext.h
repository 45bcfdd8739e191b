#pragma once

#include <QSizeF>
#include <QString>

// Reads PDF files back with poppler-utils (pdftotext, pdfinfo), so tests check what was
// printed rather than how it was drawn.
namespace PdfText {

// The text of every page (pdftotext -layout), pages separated by form feeds; a null string
// when the file cannot be read.
QString text(const QString &file);
// The text with every run of white space turned into one blank.
QString simplified(const QString &file);
int pageCount(const QString &file);
// The first page's size in points.
QSizeF pageSize(const QString &file);

} // namespace PdfText
