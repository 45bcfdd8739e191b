#include "platform/core/filecommit.h"

#include "platform/core/diskfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<int(const QString &)> gWrittenHook;

// The temporary files this program's writers hold locked, and how many writers hold each (a
// writer on a file system without locks holds it too).
QMutex gHeldMutex;
QHash<QString, int> gHeld;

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

// How long a writer waits for the lock of its temporary file before it takes the file as
// another writer's: a sweep holds it for an instant, another writer for its whole write.
constexpr int kLockTries = 25;
constexpr useconds_t kLockPauseUs = 20000;
// lockTemp(): another writer holds the temporary file.
constexpr int kBusy = -2;
// The program's own name gives way this many times ("-2" … ) before it fails.
constexpr int kMaxNumber = 1000;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where a write to `path` lands. A symbolic link (or a chain of them) is followed to the name
// it points at, which need not exist yet: the file replaced is the one the link names, and the
// link stays. That name is given with its folder resolved, so that a relative link's ".." is
// read as the system reads it. Empty with `sysError` for a loop or a folder that is not there.
QString followLinks(const QString &path, int *sysError)
{
    QString at = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = encoded(at);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        QByteArray to(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(name.constData(), to.data(), size_t(to.size()));
        if (n < 0) {
            *sysError = errno;
            return QString();
        }
        to.truncate(n);
        const QString next = QFile::decodeName(to);
        const QString joined = next.startsWith(u'/') ? next : QFileInfo(at).path() + u'/' + next;
        const qsizetype slash = joined.lastIndexOf(u'/');
        const QString file = joined.mid(slash + 1);
        char folder[PATH_MAX];
        if (file.isEmpty() || file == u"." || file == u"..") {
            *sysError = EISDIR;
            return QString();
        }
        if (!::realpath(encoded(slash == 0 ? QStringLiteral("/") : joined.left(slash)).constData(), folder)) {
            *sysError = errno;
            return QString();
        }
        at = QFile::decodeName(folder);
        if (!at.endsWith(u'/'))
            at += u'/';
        at += file;
    }
    *sysError = ELOOP;
    return QString();
}

// Removes the temporary file `path` when no writer holds it (see removeLeftovers()).
bool removeUnheld(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat held;
    struct stat named;
    // Still the file that was locked: not one a writer has just made under that name.
    const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
        && ::lstat(path.constData(), &named) == 0 && sameFile(held, named) && ::unlink(path.constData()) == 0;
    ::close(fd);
    return gone;
}

// `file` with "-<n>" before its suffix: "a/b.pdf" → "a/b-2.pdf".
QString numbered(const QString &file, int n)
{
    const qsizetype slash = file.lastIndexOf(u'/');
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype at = dot > slash + 1 ? dot : file.size();
    return file.left(at) + QStringLiteral("-%1").arg(n) + file.mid(at);
}

// Renames `from` to `to` unless something has that name: false with EEXIST then.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system that cannot rename that way: a second link fails for a name that is taken.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

FileCommit::FileCommit(const QString &target, Access access)
    : mTarget(target.isEmpty() ? QString() : QFileInfo(target).absoluteFilePath()), mAccess(access)
{
    placeBeside(mTarget);
}

FileCommit::~FileCommit()
{
    discard();
}

void FileCommit::placeBeside(const QString &file)
{
    mFile = file;
    mTemp = file.isEmpty() ? QString() : QFileInfo(file).dir().filePath(tempName(file));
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
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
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
    case EBUSY:
        return QStringLiteral("另一个程序正在写入这个文件");
    case EEXIST:
        return QStringLiteral("另一个程序刚刚写入了这个文件");
    case ELOOP:
        return QStringLiteral("符号链接层数过多");
    default:
        return QString();
    }
}

QString FileCommit::failureText(const QString &reason, int sysError) const
{
    // The system's own text (English) only for a reason the user is not told in Chinese.
    const QString known = reasonText(sysError);
    QString text = (reason.isEmpty() ? (known.isEmpty() ? QStringLiteral("无法写入") : known) : reason)
        + QStringLiteral("：") + QDir::toNativeSeparators(mTarget);
    if (sysError != 0 && known.isEmpty())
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
        else if (DiskFailure::full(QFileInfo(mFile).absolutePath()) || DiskFailure::full(QDir::tempPath()))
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
    int linkError = 0;
    const QString file = followLinks(mTarget, &linkError);
    if (file.isEmpty()) {
        fail(linkError);
        return false;
    }
    placeBeside(file);
    const QByteArray folder = encoded(QFileInfo(mFile).absolutePath());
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
    const QByteArray target = encoded(mFile);
    mode_t mode = mAccess == Access::Shared ? 0666 : 0600;
    bool keepMode = false;
    // What is there now is what commit() may replace; a file put there later is not.
    mHadFile = false;
    if (::stat(target.constData(), &st) == 0) {
        mHadFile = true;
        mHadDev = st.st_dev;
        mHadIno = st.st_ino;
        mHadSize = st.st_size;
        mHadMtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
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
    // The program's own name replaces nothing, and one another writer is writing is left to it.
    if (mFreeName)
        mHadFile = false;
    mFreeBase = mFile;
    mNextNumber = 2;
    int fd = lockTemp(mode, mFreeName ? 1 : kLockTries);
    while (fd == kBusy && mFreeName && mNextNumber < kMaxNumber) {
        placeBeside(numbered(mFreeBase, mNextNumber++));
        fd = lockTemp(mode, 1);
    }
    if (fd == kBusy) {
        // Not another program's when this one's own cancelled write is still ending.
        if (busyHere(mFile))
            fail(0, QStringLiteral("上一次取消的写入还没有结束，请稍后再试"));
        else
            fail(EBUSY);
    }
    if (fd < 0)
        return false;
    mLock = fd;
    mOpen = true;
    mSynced = false;
    // A temporary file a killed program left behind is written over.
    if (::ftruncate(fd, 0) != 0) {
        fail(errno);
        discard();
        return false;
    }
    if (keepMode || mAccess != Access::Shared)
        (void)::fchmod(fd, mode);
    return true;
}

int FileCommit::lockTemp(mode_t mode, int tries)
{
    // The temporary file is locked for as long as it is written, so that a sweep of leftovers
    // (removeLeftovers()) tells it from one a killed program left. The lock is taken on the
    // file that has that name once locked: a sweep may have removed it in between.
    releaseLock();
    const QByteArray temp = encoded(mTemp);
    for (int tried = 0; tried < tries; ++tried) {
        if (tried > 0)
            ::usleep(kLockPauseUs);
        // Not truncated before it is locked: it may be another writer's.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            fail(errno);
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            if (lockError != EWOULDBLOCK) {
                hold();
                return fd; // a file system without locks: its leftovers are never swept
            }
            ::close(fd);
            continue;
        }
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && ::lstat(temp.constData(), &named) == 0 && sameFile(held, named)) {
            hold();
            return fd;
        }
        ::close(fd);
    }
    return kBusy;
}

void FileCommit::hold()
{
    QMutexLocker lock(&gHeldMutex);
    ++gHeld[mTemp];
    mHeld = mTemp;
}

bool FileCommit::busyHere(const QString &target)
{
    if (target.isEmpty())
        return false;
    int linkError = 0;
    const QString file = followLinks(QFileInfo(target).absoluteFilePath(), &linkError);
    if (file.isEmpty())
        return false;
    const QString temp = QFileInfo(file).dir().filePath(tempName(file));
    QMutexLocker lock(&gHeldMutex);
    return gHeld.contains(temp);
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
    if (!putInPlace()) {
        discard();
        return false;
    }
    mOpen = false;
    releaseLock();
    // The new name itself on the disk too.
    const int dir = ::open(encoded(QFileInfo(mFile).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool FileCommit::putInPlace()
{
    // rename() replaces the target in one step: no moment without a whole file of that name.
    // Only the file that was there at open() is replaced; writers of this name take turns
    // holding the temporary file, so none replaces it between the look and the rename. A name
    // that was free is taken only while still free, also against writers of other names.
    const QByteArray temp = encoded(mTemp);
    QString to = mFile;
    for (;;) {
        const QByteArray name = encoded(to);
        struct stat now;
        const bool there = ::lstat(name.constData(), &now) == 0;
        const bool same = there && to == mFile && mHadFile && now.st_dev == mHadDev && now.st_ino == mHadIno
            && now.st_size == mHadSize
            && qint64(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec == mHadMtimeNs;
        bool placed = false;
        if (same)
            placed = ::rename(temp.constData(), name.constData()) == 0;
        else if (!there)
            placed = renameNoReplace(temp, name);
        else
            errno = EEXIST;
        if (placed) {
            mFile = to;
            if (mFreeName)
                mTarget = to;
            return true;
        }
        if (errno != EEXIST || !mFreeName || mNextNumber >= kMaxNumber) {
            fail(errno);
            return false;
        }
        to = numbered(mFreeBase, mNextNumber++);
    }
}

void FileCommit::discard()
{
    if (mOpen)
        ::unlink(encoded(mTemp).constData());
    mOpen = false;
    releaseLock();
}

void FileCommit::releaseLock()
{
    if (mLock >= 0)
        ::close(mLock);
    mLock = -1;
    if (mHeld.isEmpty())
        return;
    QMutexLocker lock(&gHeldMutex);
    if (--gHeld[mHeld] <= 0)
        gHeld.remove(mHeld);
    mHeld.clear();
}

int FileCommit::removeLeftovers(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("~$*.tmp")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names)
        if (removeUnheld(encoded(dir.filePath(name))))
            ++removed;
    return removed;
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
