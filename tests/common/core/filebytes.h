#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A file's bytes and a folder's names, for tests that check what a writer left on the disk.
namespace FileBytes {
// Empty when the file cannot be read.
QByteArray read(const QString &path);
bool write(const QString &path, const QByteArray &bytes);
// Every name in the folder, hidden ones too, sorted.
QStringList namesIn(const QString &folder);
} // namespace FileBytes
