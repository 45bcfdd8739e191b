#pragma once

#include <QString>

#include <functional>
#include <sys/types.h>

// A file the program writes (an export, a PDF) is put in place whole or not at all. The
// writer writes the temporary file "~$<name>.tmp" in the target's own folder; commit() puts
// it in place of the target with one rename, after it is on the disk, so a file of that name
// is either the old one byte for byte or the new one whole, also when the program is killed
// or the power fails meanwhile. Not committed (取消, a failure), the temporary file is removed;
// one left by a killed program has that recognisable name, and removeLeftovers() clears it.
// A target that is a symbolic link stays one: the file it points at is the one replaced, its
// temporary file beside it.
// The name is claimed from open() on: a file another writer (another copy of the program) put
// there after open() is never replaced. A name the user gave then fails (另一个程序刚刚写入了这个
// 文件); a name the program chose itself (claimFreeName()) goes to the next free one instead.
class FileCommit
{
public:
    // Who may read the file. Shared: a new file gets the usual mode. OwnerOnly: reports show
    // members' and customers' details, so a new one is readable by the owner alone. A replaced
    // file keeps its own mode either way: its owner chose it. Secret: passwords, the owner's
    // alone also when the file was readable by others before.
    enum class Access { Shared, OwnerOnly, Secret };

    explicit FileCommit(const QString &target, Access access = Access::Shared);
    // Not committed: the temporary file is removed.
    ~FileCommit();
    FileCommit(const FileCommit &) = delete;
    FileCommit &operator=(const FileCommit &) = delete;

    // Checks that the target can be written (its folder, its name, an existing file that may
    // be replaced) and creates the temporary file, before anything is written: false with
    // error() otherwise.
    bool open();
    // Flushes the written temporary file to the disk (on the writer's thread); false with
    // error() when the disk does not take it.
    bool sync();
    // Puts the temporary file in place of the target in one step (synced first when sync() was
    // not called); false with error() (the temporary file removed, an existing target untouched).
    bool commit();
    // Removes the temporary file (取消).
    void discard();
    // The name is the program's own choice (a dated file in print/), not the user's: should a
    // file of that name be there by the time this one is put in place, it goes in as
    // "<name>-2.<suffix>", "-3" … instead; file() and target() then name the one written.
    void claimFreeName() { mFreeName = true; }

    // Whether a writer of this program still holds the temporary file of `target`: a write the
    // user cancelled whose worker is still finishing. Another write of that name waits for it.
    static bool busyHere(const QString &target);

    // Removes from `folder` the temporary files of writes that never finished (the program was
    // killed, the power failed): files named as tempName() names them that no writer holds.
    // A writer holds its temporary file locked (flock) from open() until it is committed or
    // discarded; the system drops the lock of a program that ends, however it ends. So a file
    // of that name that can be locked is nobody's, and one that another copy of the program is
    // writing right now, in whatever folder or for however long, is left alone. The file is
    // removed only when it is still the one locked (a writer may just have made a new one of
    // that name; a writer likewise checks that the file it locked still has that name). On a
    // file system that takes no locks nothing is removed. Returns how many were removed.
    static int removeLeftovers(const QString &folder);

    // A failure of the writer: error() names the file and the reason for `sysError` (errno),
    // else `reason`. Without either, a writer that did not say why: a file too large when a
    // write was refused for the file size limit since open() (see DiskFailure) or the file
    // stopped at that limit, a full disk when there is no room left where the file goes or in
    // the system's temporary folder, else an incomplete file. The first failure is kept.
    void fail(int sysError, const QString &reason = QString());

    // The name the user gave; a symbolic link there is followed to the file written (file()).
    QString target() const { return mTarget; }
    QString file() const { return mFile; }
    QString tempPath() const { return mTemp; }
    // What went wrong, in Chinese: the reason and the file (the system's own text after them
    // only for a reason reasonText() does not know).
    QString error() const { return mError; }

    // A small file (settings, a template) written whole from `bytes`; false with the error.
    static bool writeWhole(const QString &target, const QByteArray &bytes, QString *error,
                           Access access = Access::Shared);

    // The temporary name for `target`: "~$<name>.tmp" beside it (shortened when that would be
    // longer than a file name may be).
    static QString tempName(const QString &target);
    // The reason a call failed with `sysError`, as the user reads it; empty for a reason not
    // told in Chinese (error() then says 无法写入 and gives the system's own text).
    static QString reasonText(int sysError);

    // Tests only: runs on the writer's thread once the temporary file is whole and on the disk,
    // before it is put in place (to cancel or kill a writer at that moment). It returns 0, or an
    // errno the writing then fails with (the disk refusing the file). Empty: nothing.
    static void setWrittenHook(std::function<int(const QString &temp)> hook);

private:
    QString failureText(const QString &reason, int sysError) const;
    void placeBeside(const QString &file);
    int lockTemp(mode_t mode, int tries);
    void releaseLock();
    bool putInPlace();
    void hold();

    QString mTarget;
    QString mFile; // where the file goes: mTarget, or where the link there points
    QString mTemp;
    int mLock = -1; // the temporary file, held locked while it is written
    QString mHeld;  // the temporary file as this program's writers know it held (busyHere())
    Access mAccess;
    QString mError;
    bool mOpen = false;
    bool mSynced = false;
    bool mFreeName = false;
    QString mFreeBase; // the program's own name, before a number was put to it
    int mNextNumber = 2;
    // The file of that name when open() began: none, or its identity and last change.
    bool mHadFile = false;
    dev_t mHadDev = 0;
    ino_t mHadIno = 0;
    off_t mHadSize = 0;
    qint64 mHadMtimeNs = 0;
    quint64 mSizeRefusals = 0; // DiskFailure::sizeRefusals() at open()
};
