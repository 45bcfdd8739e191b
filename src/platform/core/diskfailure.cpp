#include "platform/core/diskfailure.h"

#include <QDir>
#include <QStorageInfo>

#include <atomic>
#include <csignal>
#include <sys/resource.h>

namespace {

std::atomic<quint64> gSizeRefusals{0};
static_assert(std::atomic<quint64>::is_always_lock_free, "counted from a signal handler");

// Less room than this left on a disk: it is full (a writer that failed without saying why).
constexpr qint64 kFullBytes = 1 << 20;

extern "C" void onSizeLimit(int)
{
    gSizeRefusals.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

namespace DiskFailure {

void surviveSizeLimit()
{
    // Caught rather than ignored, so that a writer which does not say why it failed can still
    // be told apart from one whose disk is full.
    struct sigaction action = {};
    action.sa_handler = onSizeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

quint64 sizeRefusals()
{
    return gSizeRefusals.load(std::memory_order_relaxed);
}

bool sizeLimited()
{
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

bool full(const QString &folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.bytesAvailable() < kFullBytes;
}

QString databaseReason(const QString &dbText)
{
    // SQLite's texts for SQLITE_FULL and SQLITE_IOERR; a PostgreSQL server's for its full disk.
    const bool sqliteFull = dbText.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
    const bool ioError = dbText.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive);
    const bool serverFull = dbText.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive);
    if (serverFull)
        return QStringLiteral("数据库服务器的磁盘空间不足");
    if (!sqliteFull && !ioError)
        return QString();
    // The embedded database writes its own files and, for a large sort, temporary files in the
    // system's temporary folder.
    if (full(QDir::tempPath()))
        return QStringLiteral("磁盘空间不足");
    if (sizeRefusals() > 0 && sizeLimited())
        return QStringLiteral("数据库的文件太大（超过了系统允许的文件大小）");
    return sqliteFull ? QStringLiteral("磁盘空间不足") : QStringLiteral("磁盘读写错误");
}

} // namespace DiskFailure
