#pragma once

#include <QString>

// Writes the disk does not take: a full disk, and a file past the size limit the program was
// started under (`ulimit -f`). By default the system ends a program whose write goes past that
// limit (SIGXFSZ); once surviveSizeLimit() has run, such a write fails with EFBIG like a full
// disk and the program tells the user why, whoever wrote (an export, a PDF, the database's
// own temporary files).
namespace DiskFailure {

// Called once at the start of a program, before any thread writes.
void surviveSizeLimit();
// Writes refused for the size limit since the program started.
quint64 sizeRefusals();
// Whether a file size limit is in force.
bool sizeLimited();
// Whether less room than a write needs is left on the disk that holds `folder`.
bool full(const QString &folder);

// Why a database step failed, in Chinese, when it failed on the disk (`dbText` the database's
// own message): the file size limit, a full disk or an error of the disk; empty for any other
// failure.
QString databaseReason(const QString &dbText);

} // namespace DiskFailure
