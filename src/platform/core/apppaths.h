#pragma once

#include <QString>

// Folders beside the executable (data/, report/, MEDIA/, xls/, print/) and boot.ini.
// Tests point the base folder elsewhere.
namespace AppPaths {

QString baseDir();
void setBaseDir(const QString &dir); // empty: the executable's folder again

QString bootIni();
QString folder(const QString &name);

// The path of a file named by a user or a table inside a folder beside the executable.
// Returns an empty string when the name would leave that folder (separators, "..", drive
// letters) or is empty.
QString fileInFolder(const QString &folderName, const QString &fileName);

} // namespace AppPaths
