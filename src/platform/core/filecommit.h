#pragma once

#include <QString>

#include <functional>

// A file the program writes (an export, a PDF) is put in place whole or not at all. The
// writer writes the temporary file "~$<name>.tmp" in the target's own folder; commit() puts
// it in place of the target with one rename, after it is on the disk, so a file of that name
// is either the old one byte for byte or the new one whole, also when the program is killed
// or the power fails meanwhile. Not committed (取消, a failure), the temporary file is removed;
// one left by a killed program has that recognisable name.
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

    // A failure of the writer: error() names the file and the reason for `sysError` (errno),
    // else `reason`. Without either, a writer that did not say why: a file too large when a
    // write was refused for the file size limit since open() (see DiskFailure) or the file
    // stopped at that limit, a full disk when there is no room left where the file goes or in
    // the system's temporary folder, else an incomplete file. The first failure is kept.
    void fail(int sysError, const QString &reason = QString());

    QString target() const { return mTarget; }
    QString tempPath() const { return mTemp; }
    // What went wrong, in Chinese: the reason, the file, the system's own text.
    QString error() const { return mError; }

    // A small file (settings, a template) written whole from `bytes`; false with the error.
    static bool writeWhole(const QString &target, const QByteArray &bytes, QString *error,
                           Access access = Access::Shared);

    // The temporary name for `target`: "~$<name>.tmp" beside it (shortened when that would be
    // longer than a file name may be).
    static QString tempName(const QString &target);
    // The reason a call failed with `sysError`, as the user reads it.
    static QString reasonText(int sysError);

    // Tests only: runs on the writer's thread once the temporary file is whole and on the disk,
    // before it is put in place (to cancel or kill a writer at that moment). It returns 0, or an
    // errno the writing then fails with (the disk refusing the file). Empty: nothing.
    static void setWrittenHook(std::function<int(const QString &temp)> hook);

private:
    QString failureText(const QString &reason, int sysError) const;

    QString mTarget;
    QString mTemp;
    Access mAccess;
    QString mError;
    bool mOpen = false;
    bool mSynced = false;
    quint64 mSizeRefusals = 0; // DiskFailure::sizeRefusals() at open()
};
