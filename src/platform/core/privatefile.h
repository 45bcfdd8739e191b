#pragma once

#include <QString>

// Files that hold what other local users must not read (password hashes, members' phones and
// addresses, printed reports): readable and writable by the owner alone.
namespace PrivateFile {
// Creates `path` empty with mode 0600 when it does not exist yet, so whatever writes it next
// keeps that mode. False when it cannot be created.
bool create(const QString &path);
// Gives an existing file mode 0600; a missing file is left missing.
void restrict(const QString &path);
} // namespace PrivateFile
