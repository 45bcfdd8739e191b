/*
 * Builds paths under a base folder, the executable's folder unless setBaseDir stored a non-empty
 * one; fileInFolder returns an empty string for names that could leave the named folder.
 */
#include "platform/core/apppaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString gBaseDir;
}

namespace AppPaths {

QString baseDir()
{
    if (!gBaseDir.isEmpty())
        return gBaseDir;
    return QCoreApplication::applicationDirPath();
}

void setBaseDir(const QString &dir)
{
    gBaseDir = dir;
}

QString bootIni()
{
    return QDir(baseDir()).filePath(QStringLiteral("boot.ini"));
}

QString folder(const QString &name)
{
    return QDir(baseDir()).filePath(name);
}

QString fileInFolder(const QString &folderName, const QString &fileName)
{
    // Names such as "..", "a/b", "a\b" or "C:x", and any holding a NUL character, give an empty
    // path.
    if (fileName.isEmpty() || fileName == u"." || fileName == u".." || fileName.contains(u'/')
        || fileName.contains(u'\\') || fileName.contains(u':') || fileName.contains(QChar(0)))
        return QString();
    return QDir(folder(folderName)).filePath(fileName);
}

} // namespace AppPaths
