/*
 * Creates files empty with owner-only read and write before anything writes them, and narrows
 * existing files to that mode.
 */
#include "platform/core/privatefile.h"

#include <QFile>

namespace PrivateFile {

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool create(const QString &path)
{
    if (QFile::exists(path))
        return true;
    QFile f(path);
    // NewOnly makes the open fail on an existing file instead of truncating it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFile::exists(path); // another workstation may have created it a moment ago
    f.setPermissions(kOwnerOnly);
    return true;
}

void restrict(const QString &path)
{
    if (QFile::exists(path))
        QFile::setPermissions(path, kOwnerOnly);
}

} // namespace PrivateFile
