/*
 * Checks that IniFile reads section and key names regardless of case, reads a missing or garbled
 * file as empty, rewrites one section in the given key order while keeping other keys and
 * sections, saves with owner-only permissions, and reports a failed save. It also checks that
 * AppPaths::fileInFolder refuses user-given names that would leave their folder. Each test works
 * in its own QTemporaryDir, so no file outside it is read or written.
 */
#include "testregistry.h"

#include "platform/core/apppaths.h"
#include "platform/core/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class IniFileTest : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        // On failure QVERIFY returns from this helper only, and the test is marked failed.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private Q_SLOTS:
    void readsSectionsAndKeysWithoutRegardToCase_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The rows vary the case of the section and keys, blanks around brackets, keys and values,
        // CRLF line ends, a leading BOM, and both ';' and '#' comment lines.
        QTest::newRow("upper") << QByteArray("[EMS]\nserver=srv\ndatabase=db\n");
        QTest::newRow("lower") << QByteArray("[ems]\nserver=srv\ndatabase=db\n");
        QTest::newRow("mixed, blanks, CRLF") << QByteArray("  [Ems]  \r\n SERVER = srv \r\nDatabase=db\r\n");
        QTest::newRow("BOM and comments") << QByteArray("\xEF\xBB\xBF; note\n[EMS]\n# x\nserver=srv\ndatabase=db\n");
    }
    void readsSectionsAndKeysWithoutRegardToCase()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("boot.ini"));
        write(path, text);
        const IniFile ini = IniFile::load(path);
        QVERIFY(ini.existed());
        QCOMPARE(ini.value(QStringLiteral("EMS"), QStringLiteral("server")), QStringLiteral("srv"));
        QCOMPARE(ini.value(QStringLiteral("ems"), QStringLiteral("database")), QStringLiteral("db"));
        // A key missing from an existing section and a section missing altogether both give a null
        // QString.
        QCOMPARE(ini.value(QStringLiteral("ems"), QStringLiteral("mm")), QString());
        QCOMPARE(ini.value(QStringLiteral("other"), QStringLiteral("server")), QString());
    }

    void garbageAndMissingFilesReadAsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("boot.ini"));
        // Loading before the file exists must report existed() as false.
        QVERIFY(!IniFile::load(path).existed());
        // Without the explicit length the char pointer constructor would stop at the leading NUL
        // byte, and the garbage after it would never reach the file.
        write(path, QByteArray("\x00\x01\xff\xfe garbage [ = \n=novalue\nkey without section=1\n[unclosed\n", 60));
        const IniFile ini = IniFile::load(path);
        QCOMPARE(ini.value(QStringLiteral("EMS"), QStringLiteral("server")), QString());
    }

    void writesKeysInOrderKeepsOthersAndIsPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("boot.ini"));
        // The section is spelled "ems" here and holds an extra key, adminpw, that setSection is
        // not given.
        write(path, "[ems]\nmm=old\nadminpw=secret\nserver=old\n[Other]\nx=1\n");
        IniFile ini = IniFile::load(path);
        // The expected bytes below show the result: the header keeps its "[ems]" spelling, the
        // given keys come first in the given order, mm is overwritten and moved, and adminpw and
        // [Other] are kept.
        ini.setSection(QStringLiteral("EMS"), {{QStringLiteral("server"), QStringLiteral("s")},
                                               {QStringLiteral("database"), QStringLiteral(" d ")},
                                               {QStringLiteral("yh"), QStringLiteral("u")},
                                               {QStringLiteral("mm"), QStringLiteral("p")}});
        QString error;
        QVERIFY2(ini.save(path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // " d " is written in quotes so its blanks survive, where the reader would otherwise trim
        // them.
        QCOMPARE(f.readAll(), QByteArray("[ems]\nserver=s\ndatabase=\" d \"\nyh=u\nmm=p\nadminpw=secret\n[Other]\nx=1\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Only the owner's read and write bits may be set.
        QCOMPARE(st.st_mode & 0777, 0600u);
        // Blanks written in quotes read back as they were.
        QCOMPARE(IniFile::load(path).value(QStringLiteral("EMS"), QStringLiteral("database")), QStringLiteral(" d "));
    }

    void failedWriteIsReported()
    {
        QTemporaryDir dir;
        // The parent folder does not exist, so the save must fail and fill in the error text.
        const QString path = dir.filePath(QStringLiteral("missing-folder/boot.ini"));
        IniFile ini;
        ini.setValue(QStringLiteral("EMS"), QStringLiteral("server"), QStringLiteral("x"));
        QString error;
        QVERIFY(!ini.save(path, &error));
        QVERIFY(!error.isEmpty());
    }

    // Names with a parent reference, an absolute path, a backslash, a drive prefix or no text at
    // all must give an empty path.
    void filesNamedByUsersStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain") << QStringLiteral("receipt.html") << true;
        QTest::newRow("chinese") << QStringLiteral("小票.html") << true;
        QTest::newRow("parent") << QStringLiteral("../x") << false;
        QTest::newRow("dotdot") << QStringLiteral("..") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\x") << false;
        QTest::newRow("drive") << QStringLiteral("c:x") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void filesNamedByUsersStayInTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        AppPaths::setBaseDir(dir.path());
        const QString path = AppPaths::fileInFolder(QStringLiteral("report"), name);
        // The base folder is reset before the comparisons, because a failing QCOMPARE returns at
        // once and would leave the temporary folder set for later tests.
        AppPaths::setBaseDir(QString());
        QCOMPARE(!path.isEmpty(), allowed);
        if (allowed)
            QVERIFY(path.startsWith(QDir(dir.path()).filePath(QStringLiteral("report/"))));
    }
};

#include "inifile_test.moc"
PHARMA_TEST(IniFileTest, Plain)
