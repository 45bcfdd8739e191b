#include "filebytes.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "platform/core/filecommit.h"
#include "platform/core/xlsxbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kOld = "the workbook the user had before: it must survive";

// Generous: a sanitized writer on a loaded machine may take minutes; the test's own time limit
// still holds, and a writer that hangs fails it.
constexpr int kWriterMs = 240000;

} // namespace

// A file put in place whole or not at all: the old file of that name stays byte for byte until
// the new one is whole, whatever stops the writing.
class FileCommitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending"); // committed, discarded, refused by the disk, dropped
        QTest::addColumn<bool>("existing");
        for (const char *ending : {"committed", "discarded", "refused by the disk", "dropped"})
            for (bool existing : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(ending),
                                                                       existing ? u"over a file" : u"new")))
                    << QStringLiteral("进销存.xlsx") << QString::fromLatin1(ending) << existing;
        // The temporary name of a name near the longest a file may have is shortened.
        QTest::newRow("longest name, committed") << QString(83, QChar(0x836F)) + QStringLiteral(".xls")
                                                 << QStringLiteral("committed") << true;
    }

    void wholeOrNotAtAll()
    {
        QFETCH(QString, name);
        QFETCH(QString, ending);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString target = dir.filePath(name);
        if (existing)
            QVERIFY(FileBytes::write(target, kOld));
        const QByteArray fresh = "the new file, whole";
        bool done = false;
        QString error;
        {
            FileCommit commit(target);
            QVERIFY2(commit.open(), qPrintable(commit.error()));
            QVERIFY(QFileInfo(commit.tempPath()).fileName().startsWith(QStringLiteral("~$")));
            QVERIFY(QFileInfo(commit.tempPath()).fileName().endsWith(QStringLiteral(".tmp")));
            QVERIFY(QFile::encodeName(QFileInfo(commit.tempPath()).fileName()).size() <= 255);
            QCOMPARE(QFileInfo(commit.tempPath()).absolutePath(), QFileInfo(target).absolutePath());
            QVERIFY(FileBytes::write(commit.tempPath(), fresh));
            // Nothing of the new file under the final name while it is written.
            QCOMPARE(FileBytes::read(target), existing ? kOld : QByteArray());
            if (ending == u"committed") {
                done = commit.commit();
            } else if (ending == u"discarded") {
                commit.discard();
            } else if (ending == u"refused by the disk") {
                FileCommit::setWrittenHook([](const QString &) { return ENOSPC; });
                done = commit.commit();
                FileCommit::setWrittenHook({});
                error = commit.error();
            }
        }
        QCOMPARE(done, ending == u"committed");
        QCOMPARE(FileBytes::read(target), done ? fresh : existing ? kOld : QByteArray());
        QCOMPARE(FileBytes::namesIn(dir.path()), done || existing ? QStringList{name} : QStringList());
        if (ending == u"refused by the disk")
            QCOMPARE(error, QStringLiteral("磁盘空间不足：") + QDir::toNativeSeparators(target));
    }

    // Why a write failed, as the box says it: the common reasons in Chinese only, the system's
    // own text kept for the rest.
    void reasonOfAFailure_data()
    {
        QTest::addColumn<int>("sysError");
        QTest::addColumn<QString>("reason"); // empty: 无法写入 and the system's text
        QTest::newRow("no space") << ENOSPC << QStringLiteral("磁盘空间不足");
        QTest::newRow("quota") << EDQUOT << QStringLiteral("磁盘空间不足");
        QTest::newRow("too large") << EFBIG << QStringLiteral("文件太大");
        QTest::newRow("no permission") << EACCES << QStringLiteral("没有写入权限");
        QTest::newRow("not permitted") << EPERM << QStringLiteral("没有写入权限");
        QTest::newRow("read-only disk") << EROFS << QStringLiteral("磁盘是只读的");
        QTest::newRow("missing folder") << ENOENT << QStringLiteral("文件夹不存在");
        QTest::newRow("not a folder") << ENOTDIR << QStringLiteral("文件夹不存在");
        QTest::newRow("disk error") << EIO << QStringLiteral("磁盘读写错误");
        QTest::newRow("written by another") << EBUSY << QStringLiteral("另一个程序正在写入这个文件");
        QTest::newRow("taken meanwhile") << EEXIST << QStringLiteral("另一个程序刚刚写入了这个文件");
        QTest::newRow("link loop") << ELOOP << QStringLiteral("符号链接层数过多");
        QTest::newRow("other reason") << EXDEV << QString();
    }

    void reasonOfAFailure()
    {
        QFETCH(int, sysError);
        QFETCH(QString, reason);
        const QString target = QDir(QDir::tempPath()).filePath(QStringLiteral("库存.xlsx"));
        FileCommit commit(target);
        commit.fail(sysError);
        const QString file = QDir::toNativeSeparators(target);
        QCOMPARE(commit.error(), reason.isEmpty() ? QStringLiteral("无法写入：%1\n（%2）").arg(file, QString::fromLocal8Bit(std::strerror(sysError)))
                                                  : reason + u'：' + file);
    }

    // A target that cannot be written is refused before anything is written, with the reason
    // and the file, in Chinese (the system's text after it at most); nothing is left.
    void refusedAtOnce_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder is a file") << QStringLiteral("plain-file/x.xlsx") << QStringLiteral("文件夹不存在");
        QTest::newRow("no such folder") << QStringLiteral("missing/x.xlsx") << QStringLiteral("文件夹不存在");
        QTest::newRow("name too long") << QString(300, u'n') + QStringLiteral(".xlsx")
                                       << QStringLiteral("文件名无效（太长）");
        QTest::newRow("a folder of that name") << QStringLiteral("a-folder") << QStringLiteral("文件名无效（已有同名的文件夹）");
        // Permission bits do not stop root.
        if (::geteuid() != 0) {
            QTest::newRow("read-only folder") << QStringLiteral("read-only/x.xlsx") << QStringLiteral("没有写入权限");
            QTest::newRow("read-only file") << QStringLiteral("read-only.xlsx") << QStringLiteral("没有写入权限");
        }
    }

    void refusedAtOnce()
    {
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(FileBytes::write(dir.filePath(QStringLiteral("plain-file")), kOld));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a-folder")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("read-only")));
        QFile::setPermissions(dir.filePath(QStringLiteral("read-only")), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(FileBytes::write(dir.filePath(QStringLiteral("read-only.xlsx")), kOld));
        QFile::setPermissions(dir.filePath(QStringLiteral("read-only.xlsx")), QFile::ReadOwner);
        const QStringList before = FileBytes::namesIn(dir.path());

        const QString target = dir.filePath(relative);
        FileCommit commit(target);
        QVERIFY(!commit.open());
        QVERIFY2(commit.error().startsWith(reason + QStringLiteral("：")), qPrintable(commit.error()));
        QVERIFY(commit.error().contains(QFileInfo(target).fileName()));
        QVERIFY(!commit.commit());
        QCOMPARE(FileBytes::namesIn(dir.path()), before);
        QCOMPARE(FileBytes::read(dir.filePath(QStringLiteral("plain-file"))), kOld);
        QFile::setPermissions(dir.filePath(QStringLiteral("read-only")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A new file gets the mode asked for; a replaced file keeps its own, also where a new one
    // would be the owner's alone, except a file of passwords, which is made the owner's alone.
    void modeOfTheFile_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("before"); // the replaced file's mode; -1: a new file
        const QList<std::pair<FileCommit::Access, QString>> accesses = {
            {FileCommit::Access::Shared, QStringLiteral("shared")},
            {FileCommit::Access::OwnerOnly, QStringLiteral("owner only")},
            {FileCommit::Access::Secret, QStringLiteral("secret")}};
        for (const auto &access : accesses)
            for (int before : {-1, 0644, 0600, 0664})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(access.second, before < 0 ? QStringLiteral("new")
                                                                                               : QString::number(before, 8))))
                    << int(access.first) << before;
    }

    void modeOfTheFile()
    {
        QFETCH(int, access);
        QFETCH(int, before);
        const auto asked = FileCommit::Access(access);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("商品清单.pdf"));
        if (before >= 0) {
            QVERIFY(FileBytes::write(target, kOld));
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(before)), 0);
        }
        const mode_t mask = ::umask(022);
        ::umask(mask);
        QString error;
        QVERIFY2(FileCommit::writeWhole(target, "new", &error, asked), qPrintable(error));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        const int expected = asked == FileCommit::Access::Secret ? 0600
            : before >= 0                                        ? before
            : asked == FileCommit::Access::OwnerOnly             ? 0600
                                                                 : int(0666 & ~mask);
        QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(expected, 8));
    }

    // The disk takes no more while the workbook is written, for the file size limit the
    // program runs under: the writer's own temporary files are cut short, which it does not
    // notice. The export fails in Chinese with the file and the reason (the file too large),
    // not with the writer's English, and the old workbook stays byte for byte.
    void diskRefusesTheWorkbook()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("进销存.xlsx"));
        QVERIFY(FileBytes::write(target, kOld));
        XlsxBook book(target, QStringLiteral("Sheet1"));
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        for (int r = 0; r < 20000; ++r) {
            book.writeString(r, 0, QStringLiteral("阿莫西林胶囊%1").arg(r));
            book.writeNumber(r, 1, r * 1.1);
        }
        struct rlimit before;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        struct rlimit small = before;
        small.rlim_cur = 16 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool closed = book.close(&error);
        ::setrlimit(RLIMIT_FSIZE, &before);

        QVERIFY(!closed);
        QVERIFY2(error.startsWith(QStringLiteral("文件太大：") + QDir::toNativeSeparators(target)), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("rror")) && !error.contains(QStringLiteral("ZIP")), qPrintable(error));
        QCOMPARE(FileBytes::read(target), kOld);
        QCOMPARE(FileBytes::namesIn(dir.path()), QStringList{QStringLiteral("进销存.xlsx")});
    }

    // A writer started under a file size limit (`ulimit -f`) is not ended by the system when its
    // file outgrows it: the workbook fails with the reason, the old one stays, nothing is left.
    void writerUnderASizeLimit()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("商品流向.xlsx"));
        QVERIFY(FileBytes::write(target, kOld));
        QProcess writer;
        writer.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pharmacy_filewrite")));
        // Some 275 KB of workbook: well past the limit.
        writer.setArguments({target, QStringLiteral("--rows"), QStringLiteral("20000")});
        writer.setChildProcessModifier([] {
            struct rlimit small;
            if (::getrlimit(RLIMIT_FSIZE, &small) == 0) {
                small.rlim_cur = 64 * 1024;
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
        });
        writer.start();
        QVERIFY(writer.waitForFinished(kWriterMs));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 1);
        const QString said = QString::fromUtf8(writer.readAllStandardError()).trimmed();
        QVERIFY2(said.startsWith(QStringLiteral("文件太大：") + QDir::toNativeSeparators(target)), qPrintable(said));
        QCOMPARE(FileBytes::read(target), kOld);
        QCOMPARE(FileBytes::namesIn(dir.path()), QStringList{QStringLiteral("商品流向.xlsx")});
    }

    // A workbook writer killed (SIGKILL) while it writes leaves the file of that name as it was
    // (or none) and its leftover under the temporary name, which the next export writes over.
    void killedWriter_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("existing");
        for (const char *stop : {"rows", "written"})
            for (bool existing : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("killed at %1, %2").arg(QLatin1String(stop),
                                                                                 existing ? u"over a file" : u"new")))
                    << QString::fromLatin1(stop) << existing;
    }

    void killedWriter()
    {
        QFETCH(QString, stop);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("商品流向.xlsx"));
        if (existing)
            QVERIFY(FileBytes::write(target, kOld));

        QProcess writer;
        writer.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pharmacy_filewrite")));
        writer.setArguments({target, QStringLiteral("--rows"), QStringLiteral("20000"), QStringLiteral("--stop"), stop});
        writer.start();
        QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
        QByteArray said;
        while (!said.contains('\n') && writer.waitForReadyRead(kWriterMs))
            said += writer.readAllStandardOutput();
        QCOMPARE(said.trimmed(), stop.toLatin1());
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));

        const QString leftover = FileCommit::tempName(target);
        QCOMPARE(FileBytes::read(target), existing ? kOld : QByteArray());
        QCOMPARE(FileBytes::namesIn(dir.path()), existing ? QStringList({leftover, QStringLiteral("商品流向.xlsx")}) : QStringList{leftover});
        if (stop == u"written") {
            // Whole, as it was about to be put in place (the reader wants an .xlsx name).
            QTemporaryDir aside;
            QVERIFY(QFile::copy(dir.filePath(leftover), aside.filePath(QStringLiteral("leftover.xlsx"))));
            QVERIFY(readXlsx(aside.filePath(QStringLiteral("leftover.xlsx"))).ok);
        }

        // The next export over the same name is put in place whole and takes the leftover along.
        writer.setArguments({target, QStringLiteral("--rows"), QStringLiteral("10")});
        writer.start();
        QVERIFY(writer.waitForFinished(kWriterMs));
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(FileBytes::namesIn(dir.path()), QStringList{QStringLiteral("商品流向.xlsx")});
        const XlsxFile x = readXlsx(target);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.sheets.first().value(QStringLiteral("A10")).toString(), QStringLiteral("G000009"));
    }

    // A name that is a symbolic link: the file it points at gets the new content, whole, and
    // the link stays a link; a failed write leaves that file as it was. Nothing is left beside
    // the link or beside the file.
    void writeThroughALink_data()
    {
        QTest::addColumn<QString>("link"); // what the link holds ("chain": a link to a link)
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("refused");
        const QList<std::pair<QString, QString>> links = {{QStringLiteral("relative"), QStringLiteral("../saved/报表.pdf")},
                                                          {QStringLiteral("absolute"), QStringLiteral("ABS")},
                                                          {QStringLiteral("chain"), QStringLiteral("CHAIN")}};
        for (const auto &link : links)
            for (bool refused : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(link.first, refused ? u"refused" : u"written")))
                    << link.second << true << refused;
        // A link to a file not there yet: the file is made where it points.
        QTest::newRow("dangling") << QStringLiteral("../saved/报表.pdf") << false << false;
    }

    void writeThroughALink()
    {
        QFETCH(QString, link);
        QFETCH(bool, existing);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("print")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("saved")));
        const QString file = dir.filePath(QStringLiteral("saved/报表.pdf"));
        const QString name = dir.filePath(QStringLiteral("print/报表.pdf"));
        if (existing) {
            QVERIFY(FileBytes::write(file, kOld));
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        }
        QString held = link == u"ABS" ? file : link;
        if (link == u"CHAIN") {
            QVERIFY(QFile::link(QStringLiteral("../saved/报表.pdf"), dir.filePath(QStringLiteral("print/middle.pdf"))));
            held = QStringLiteral("middle.pdf");
        }
        QCOMPARE(::symlink(QFile::encodeName(held).constData(), QFile::encodeName(name).constData()), 0);
        const QStringList printBefore = FileBytes::namesIn(dir.filePath(QStringLiteral("print")));

        if (refused)
            FileCommit::setWrittenHook([](const QString &) { return ENOSPC; });
        QString error;
        const bool written = FileCommit::writeWhole(name, "the new report, whole", &error, FileCommit::Access::OwnerOnly);
        FileCommit::setWrittenHook({});

        QCOMPARE(written, !refused);
        QCOMPARE(FileBytes::read(file), refused ? kOld : QByteArray("the new report, whole"));
        char stillHeld[PATH_MAX] = {};
        QVERIFY(::readlink(QFile::encodeName(name).constData(), stillHeld, sizeof stillHeld - 1) > 0);
        QCOMPARE(QFile::decodeName(stillHeld), held);
        QCOMPARE(FileBytes::namesIn(dir.filePath(QStringLiteral("print"))), printBefore);
        QCOMPARE(FileBytes::namesIn(dir.filePath(QStringLiteral("saved"))), QStringList{QStringLiteral("报表.pdf")});
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(QString::number(st.st_mode & 07777, 8), existing ? QStringLiteral("640") : QStringLiteral("600"));
        if (refused)
            QCOMPARE(error, QStringLiteral("磁盘空间不足：") + QDir::toNativeSeparators(name));
    }

    // Links that lead nowhere a file can be written: refused before anything is written.
    void linkLeadingNowhere()
    {
        QTemporaryDir dir;
        const QString loop = dir.filePath(QStringLiteral("loop.pdf"));
        QVERIFY(QFile::link(loop, loop));
        const QString lost = dir.filePath(QStringLiteral("lost.pdf"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone/lost.pdf")), lost));
        QString error;
        QVERIFY(!FileCommit::writeWhole(loop, "x", &error));
        QCOMPARE(error, QStringLiteral("符号链接层数过多：") + QDir::toNativeSeparators(loop));
        QVERIFY(!FileCommit::writeWhole(lost, "x", &error));
        QCOMPARE(error, QStringLiteral("文件夹不存在：") + QDir::toNativeSeparators(lost));
        QCOMPARE(FileBytes::namesIn(dir.path()), QStringList({QStringLiteral("loop.pdf"), QStringLiteral("lost.pdf")}));
    }

    // The temporary files of writes that never finished go; the one a writer still writes,
    // in this program or in another, stays, and so does every other file.
    void leftoversOfUnfinishedWrites()
    {
        QTemporaryDir dir;
        const QString killedTarget = dir.filePath(QStringLiteral("进销存-20250101-101010.xlsx"));
        QProcess killed;
        QProcess running;
        for (QProcess *writer : {&killed, &running}) {
            writer->setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pharmacy_filewrite")));
            writer->setArguments({writer == &killed ? killedTarget : dir.filePath(QStringLiteral("进销存-20250101-101011.xlsx")),
                                  QStringLiteral("--rows"), QStringLiteral("20000"), QStringLiteral("--stop"),
                                  QStringLiteral("rows")});
            writer->start();
            QVERIFY2(writer->waitForStarted(10000), qPrintable(writer->errorString()));
            QByteArray said;
            while (!said.contains('\n') && writer->waitForReadyRead(kWriterMs))
                said += writer->readAllStandardOutput();
            QCOMPARE(said.trimmed(), QByteArray("rows"));
        }
        // A writer of this program still writing its file.
        const QString ownTarget = dir.filePath(QStringLiteral("报表-20250101-101012.pdf"));
        auto own = std::make_unique<FileCommit>(ownTarget);
        QVERIFY2(own->open(), qPrintable(own->error()));
        QVERIFY(FileBytes::write(own->tempPath(), "half"));
        // A write that never got to put its temporary file in place, long ago.
        const QString old = dir.filePath(FileCommit::tempName(dir.filePath(QStringLiteral("报表-20240101-090000.pdf"))));
        QVERIFY(FileBytes::write(old, "half a report"));
        // Files that are not this program's temporary files, and a link named like one.
        const QStringList others = {QStringLiteral("~$报表.docx"), QStringLiteral("notes.tmp"), QStringLiteral("报表.pdf")};
        for (const QString &other : others)
            QVERIFY(FileBytes::write(dir.filePath(other), kOld));
        const QString linked = dir.filePath(QStringLiteral("~$linked.pdf.tmp"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("报表.pdf")), linked));

        // The killed writer's lock went with it; the running one holds its own.
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        const QString killedTemp = dir.filePath(FileCommit::tempName(killedTarget));
        QVERIFY(QFileInfo::exists(killedTemp));
        QCOMPARE(FileCommit::removeLeftovers(dir.path()), 2);
        QVERIFY(!QFileInfo::exists(killedTemp));
        QVERIFY(!QFileInfo::exists(old));
        const QString runningTemp = dir.filePath(FileCommit::tempName(dir.filePath(QStringLiteral("进销存-20250101-101011.xlsx"))));
        QVERIFY(QFileInfo::exists(runningTemp));
        QCOMPARE(FileBytes::read(own->tempPath()), QByteArray("half"));
        for (const QString &other : others)
            QCOMPARE(FileBytes::read(dir.filePath(other)), kOld);
        QVERIFY(QFileInfo(linked).isSymLink());

        // The writer of this program puts its file in place as if nothing happened.
        QVERIFY(FileBytes::write(own->tempPath(), "the whole report"));
        QVERIFY2(own->commit(), qPrintable(own->error()));
        QCOMPARE(FileBytes::read(ownTarget), QByteArray("the whole report"));
        running.kill();
        QVERIFY(running.waitForFinished(10000));
        QCOMPARE(FileCommit::removeLeftovers(dir.path()), 1);
        QVERIFY(!QFileInfo::exists(runningTemp));
    }

    // A second writer of the same name while another program still writes it: refused, that
    // one's file untouched; once it is done the name is free again. A write of this program
    // still ending (cancelled, its worker not done) is not told as another program's.
    void sameNameWrittenTwice()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("商品.xlsx"));
        QProcess other;
        other.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pharmacy_filewrite")));
        other.setArguments({target, QStringLiteral("--rows"), QStringLiteral("10"), QStringLiteral("--stop"),
                            QStringLiteral("written")});
        other.start();
        QVERIFY2(other.waitForStarted(10000), qPrintable(other.errorString()));
        QByteArray said;
        while (!said.contains('\n') && other.waitForReadyRead(kWriterMs))
            said += other.readAllStandardOutput();
        QCOMPARE(said.trimmed(), QByteArray("written"));
        QString error;
        QVERIFY(!FileCommit::busyHere(target));
        QVERIFY(!FileCommit::writeWhole(target, "second", &error));
        QCOMPARE(error, QStringLiteral("另一个程序正在写入这个文件：") + QDir::toNativeSeparators(target));
        other.kill();
        QVERIFY(other.waitForFinished(10000));
        QVERIFY(!QFileInfo::exists(target));

        auto own = std::make_unique<FileCommit>(target);
        QVERIFY(own->open());
        QVERIFY(FileCommit::busyHere(target));
        QVERIFY(!FileCommit::writeWhole(target, "second", &error));
        QCOMPARE(error, QStringLiteral("上一次取消的写入还没有结束，请稍后再试：") + QDir::toNativeSeparators(target));
        own.reset();
        QVERIFY(!FileCommit::busyHere(target));
        QVERIFY2(FileCommit::writeWhole(target, "second", &error), qPrintable(error));
        QCOMPARE(FileBytes::read(target), QByteArray("second"));
    }

    // Another writer finishes a file of the name while this one writes: never replaced. The
    // user's name is refused with the reason; the program's own name (claimFreeName) goes to
    // the next free one, which file() tells.
    void nameTakenMeanwhile_data()
    {
        QTest::addColumn<bool>("before");   // a file of that name when the write begins
        QTest::addColumn<QString>("change"); // what another writer does meanwhile
        QTest::addColumn<bool>("freeName");
        QTest::addColumn<QString>("placed"); // where ours goes; empty: refused
        for (const bool free : {false, true}) {
            const QString tag = free ? QStringLiteral("program's name, ") : QStringLiteral("user's name, ");
            const QString refusedOrNext = free ? QStringLiteral("报表-2.pdf") : QString();
            QTest::addRow("%snew file made", qPrintable(tag)) << false << QStringLiteral("create") << free << refusedOrNext;
            QTest::addRow("%sold file replaced", qPrintable(tag)) << true << QStringLiteral("rename") << free << refusedOrNext;
            QTest::addRow("%sold file rewritten", qPrintable(tag)) << true << QStringLiteral("rewrite") << free << refusedOrNext;
            QTest::addRow("%snothing meanwhile", qPrintable(tag))
                << true << QStringLiteral("none") << free << (free ? QStringLiteral("报表-2.pdf") : QStringLiteral("报表.pdf"));
        }
        QTest::addRow("program's name, its -2 taken too") << false << QStringLiteral("create both") << true << QStringLiteral("报表-3.pdf");
    }

    void nameTakenMeanwhile()
    {
        QFETCH(bool, before);
        QFETCH(QString, change);
        QFETCH(bool, freeName);
        QFETCH(QString, placed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        if (before)
            QVERIFY(FileBytes::write(target, kOld));
        FileCommit commit(target, FileCommit::Access::OwnerOnly);
        if (freeName)
            commit.claimFreeName();
        QVERIFY2(commit.open(), qPrintable(commit.error()));
        QVERIFY(FileBytes::write(commit.tempPath(), "ours"));
        const QByteArray theirs = "theirs, finished after ours began";
        if (change == u"create" || change == u"create both") {
            QVERIFY(FileBytes::write(target, theirs));
            if (change == u"create both")
                QVERIFY(FileBytes::write(dir.filePath(QStringLiteral("报表-2.pdf")), theirs));
        } else if (change == u"rename") {
            QVERIFY(FileBytes::write(dir.filePath(QStringLiteral("theirs.tmp")), theirs));
            QCOMPARE(::rename(QFile::encodeName(dir.filePath(QStringLiteral("theirs.tmp"))).constData(),
                              QFile::encodeName(target).constData()),
                     0);
        } else if (change == u"rewrite") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(theirs);
        }
        const bool committed = commit.commit();
        QVERIFY(!FileCommit::busyHere(target));
        if (placed.isEmpty()) {
            QVERIFY(!committed);
            QCOMPARE(commit.error(), QStringLiteral("另一个程序刚刚写入了这个文件：") + QDir::toNativeSeparators(target));
            QCOMPARE(FileBytes::read(target), theirs);
            QCOMPARE(FileBytes::namesIn(dir.path()), QStringList({QStringLiteral("报表.pdf")}));
            return;
        }
        QVERIFY2(committed, qPrintable(commit.error()));
        QCOMPARE(commit.file(), dir.filePath(placed));
        QCOMPARE(commit.target(), commit.file());
        QCOMPARE(FileBytes::read(dir.filePath(placed)), QByteArray("ours"));
        if (placed != u"报表.pdf")
            QCOMPARE(FileBytes::read(target), change == u"none" ? kOld : theirs);
        QVERIFY(!FileBytes::namesIn(dir.path()).join(u' ').contains(u'~'));
    }

    // Two writers of one name at once, the second waiting for the first to finish: the second
    // never puts its file over the first one's. The program's own name does not wait at all.
    void secondWriterWaitingForTheFirst_data()
    {
        QTest::addColumn<bool>("freeName");
        QTest::newRow("user's name") << false;
        QTest::newRow("program's name") << true;
    }

    void secondWriterWaitingForTheFirst()
    {
        QFETCH(bool, freeName);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("gjjl-20261214-073443.pdf"));
        auto first = std::make_unique<FileCommit>(target, FileCommit::Access::OwnerOnly);
        if (freeName)
            first->claimFreeName();
        QVERIFY(first->open());
        QVERIFY(FileBytes::write(first->tempPath(), "December"));

        FileCommit second(target, FileCommit::Access::OwnerOnly);
        if (freeName)
            second.claimFreeName();
        std::atomic<bool> started = false;
        bool opened = false;
        std::thread waiting([&] {
            started = true;
            opened = second.open();
        });
        while (!started)
            QThread::msleep(1);
        // The second writer waits for the lock (up to half a second) while the first finishes.
        QThread::msleep(100);
        QVERIFY(first->commit());
        waiting.join();
        QVERIFY2(opened, qPrintable(second.error()));
        QVERIFY(FileBytes::write(second.tempPath(), "November"));
        const bool placed = second.commit();
        QCOMPARE(FileBytes::read(target), QByteArray("December"));
        if (!freeName) {
            QVERIFY(!placed);
            QCOMPARE(second.error(), QStringLiteral("另一个程序刚刚写入了这个文件：") + QDir::toNativeSeparators(target));
            QCOMPARE(FileBytes::namesIn(dir.path()), QStringList({QStringLiteral("gjjl-20261214-073443.pdf")}));
        } else {
            QVERIFY2(placed, qPrintable(second.error()));
            QCOMPARE(second.file(), dir.filePath(QStringLiteral("gjjl-20261214-073443-2.pdf")));
            QCOMPARE(FileBytes::read(second.file()), QByteArray("November"));
        }
    }
};

#include "filecommit_test.moc"
PHARMA_TEST(FileCommitTest, Plain)
