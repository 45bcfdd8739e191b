/*
 * Thin QFile and QDir wrappers that report an unreadable file as empty bytes and a failed or short
 * write as false, instead of raising an error.
 */
#include "filebytes.h"

#include <QDir>
#include <QFile>

namespace FileBytes {

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList namesIn(const QString &folder)
{
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // NoSort followed by sort() gives a plain string order, whatever order the file system lists.
    names.sort();
    return names;
}

} // namespace FileBytes
