#include "platform/core/filecommit.h"

#include "platform/core/diskfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<int(const QString &)> gWrittenHook;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Whether the file at `path` has grown to the file size limit (a writer cut short there).
bool atSizeLimit(const QString &path)
{
    struct rlimit limit;
    struct stat st;
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && ::stat(encoded(path).constData(), &st) == 0 && rlim_t(st.st_size) >= limit.rlim_cur;
}

} // namespace

FileCommit::FileCommit(const QString &target, Access access)
    : mTarget(target.isEmpty() ? QString() : QFileInfo(target).absoluteFilePath()), mAccess(access)
{
    if (!mTarget.isEmpty())
        mTemp = QFileInfo(mTarget).dir().filePath(tempName(mTarget));
}

FileCommit::~FileCommit()
{
    discard();
}

QString FileCommit::tempName(const QString &target)
{
    const QString name = QFileInfo(target).fileName();
    const QString prefix = QStringLiteral("~$");
    const QString suffix = QStringLiteral(".tmp");
    QString made = prefix + name + suffix;
    // A name near the longest allowed keeps its beginning, whole characters only.
    QString kept = name;
    while (!kept.isEmpty() && encoded(prefix + kept + suffix).size() > NAME_MAX) {
        kept.chop(1);
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
        made = prefix + kept + suffix;
    }
    return made;
}

QString FileCommit::reasonText(int sysError)
{
    switch (sysError) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("没有写入权限");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EFBIG:
        return QStringLiteral("文件太大");
    case ENAMETOOLONG:
        return QStringLiteral("文件名无效（太长）");
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("文件名无效");
    case EISDIR:
        return QStringLiteral("文件名无效（已有同名的文件夹）");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EIO:
        return QStringLiteral("磁盘读写错误");
    case ENOMEM:
        return QStringLiteral("内存不足");
    default:
        return QStringLiteral("无法写入");
    }
}

QString FileCommit::failureText(const QString &reason, int sysError) const
{
    QString text = (reason.isEmpty() ? reasonText(sysError) : reason) + QStringLiteral("：")
        + QDir::toNativeSeparators(mTarget);
    if (sysError != 0)
        text += QStringLiteral("\n（%1）").arg(QString::fromLocal8Bit(std::strerror(sysError)));
    return text;
}

void FileCommit::fail(int sysError, const QString &reason)
{
    if (!mError.isEmpty())
        return;
    if (sysError == 0 && reason.isEmpty()) {
        // A write refused for the size limit since the file was opened, by this writer or by
        // its own temporary files (in the system's temporary folder), which the disk being
        // full could also have cut short.
        if (DiskFailure::sizeRefusals() != mSizeRefusals || atSizeLimit(mTemp))
            sysError = EFBIG;
        else if (DiskFailure::full(QFileInfo(mTarget).absolutePath()) || DiskFailure::full(QDir::tempPath()))
            sysError = ENOSPC;
        else {
            mError = failureText(QStringLiteral("文件没有写完整"), 0);
            return;
        }
    }
    mError = failureText(reason, sysError);
}

bool FileCommit::open()
{
    mError.clear();
    mSizeRefusals = DiskFailure::sizeRefusals();
    const QFileInfo info(mTarget);
    if (mTarget.isEmpty() || info.fileName().isEmpty()) {
        fail(EINVAL);
        return false;
    }
    if (encoded(info.fileName()).size() > NAME_MAX) {
        fail(ENAMETOOLONG);
        return false;
    }
    const QByteArray folder = encoded(info.absolutePath());
    struct stat st;
    if (::stat(folder.constData(), &st) != 0) {
        fail(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        fail(ENOTDIR);
        return false;
    }
    if (::access(folder.constData(), W_OK) != 0) {
        fail(errno);
        return false;
    }
    const QByteArray target = encoded(mTarget);
    mode_t mode = mAccess == Access::Shared ? 0666 : 0600;
    bool keepMode = false;
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            fail(EISDIR);
            return false;
        }
        // A file the user made read-only is not replaced behind their back.
        if (::access(target.constData(), W_OK) != 0) {
            fail(errno);
            return false;
        }
        if (mAccess != Access::Secret) {
            mode = st.st_mode & 07777;
            keepMode = true;
        }
    }
    // A temporary file a killed program left behind is written over.
    const int fd = ::open(encoded(mTemp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    if (keepMode || mAccess != Access::Shared)
        (void)::fchmod(fd, mode);
    mOpen = true;
    mSynced = false;
    if (::close(fd) != 0) {
        fail(errno);
        discard();
        return false;
    }
    return true;
}

bool FileCommit::sync()
{
    if (!mOpen)
        return false;
    const int fd = ::open(encoded(mTemp).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        fail(syncError);
        return false;
    }
    if (gWrittenHook)
        if (const int refused = gWrittenHook(mTemp); refused != 0) {
            fail(refused);
            return false;
        }
    mSynced = true;
    return true;
}

bool FileCommit::commit()
{
    if (!mOpen || !mError.isEmpty() || (!mSynced && !sync())) {
        discard();
        return false;
    }
    // rename() replaces the target in one step: no moment without a whole file of that name.
    if (::rename(encoded(mTemp).constData(), encoded(mTarget).constData()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    mOpen = false;
    // The new name itself on the disk too.
    const int dir = ::open(encoded(QFileInfo(mTarget).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

void FileCommit::discard()
{
    if (!mOpen)
        return;
    ::unlink(encoded(mTemp).constData());
    mOpen = false;
}

bool FileCommit::writeWhole(const QString &target, const QByteArray &bytes, QString *error, Access access)
{
    FileCommit commit(target, access);
    if (commit.open()) {
        const int fd = ::open(encoded(commit.tempPath()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
        qsizetype done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        const int writeError = errno;
        if (fd < 0 || done < bytes.size())
            commit.fail(writeError);
        if (fd >= 0 && ::close(fd) != 0)
            commit.fail(errno);
        if (commit.commit())
            return true;
    }
    if (error)
        *error = commit.error();
    return false;
}

void FileCommit::setWrittenHook(std::function<int(const QString &)> hook)
{
    gWrittenHook = std::move(hook);
}
