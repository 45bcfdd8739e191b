/*
 * Tests the partner list Tfmgys on the rows seeded by partnerfixture: an export to an xlsx file
 * through RzBitBtn2, and printing through RzBitBtn1, which opens the print window held in fmdy.
 * File names for save dialogs are queued on ScriptedPrompt. The written file is read back with
 * readXlsx and the printed PDF with PdfText. cleanup deletes any print window left open and
 * flushes deferred deletions, so one test's window cannot leak into the next.
 */
#include "partnerfixture.h"
#include "pdftext.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/pdy.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/pgys.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace partnerfixture;

namespace {

QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Runs pending deleteLater() deletions at once, without an event loop, so a window closed with
// deferred deletion is really gone before the next check.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class SupplierListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        delete fmdy;
        flushDeletes();
    }

    void exportWritesEveryPartner()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        ScriptedPrompt prompts;
        Tfmgys list;
        list.show();
        auto *grid = list.findChild<QTableView *>(QStringLiteral("QLDBGrid1"));
        QVERIFY(grid->alternatingRowColors());
        // The query behind the grid holds the five seeded partners.
        QCOMPARE(list.query()->rowCount(), 5);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("suppliers.xlsx"));
        // The queued name answers the save dialog that the export opens.
        prompts.fileNames.enqueue(file);
        button(&list, "RzBitBtn2")->click();
        QCOMPARE(prompts.texts().last(), QStringLiteral("数据成功导出"));
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &sheet = x.sheets.first();
        QStringList titles;
        for (const char *c : {"A3", "B3", "C3", "D3", "E3", "F3", "G3"})
            titles << sheet.value(QString::fromLatin1(c)).toString();
        QCOMPARE(titles, QStringList({"客商编号", "客商名称", "地址", "联系电话", "联系人", "营业证号", "许可证号"}));
        QCOMPARE(sheet.value(QStringLiteral("B8")).toString(), QStringLiteral("市第一医院"));
        // Data starts at row 4, under titles in row 3, so five partners fill rows 4 to 8 and row 9
        // is empty.
        QVERIFY(sheet.value(QStringLiteral("B9")).toString().isEmpty());
        // Row 4 onward, in the grid's order; the non-drug supplier too; digit strings keep
        // their leading zeros.
        QCOMPARE(sheet.value(QStringLiteral("A4")).toLongLong(), ids.guangyao);
        QCOMPARE(sheet.value(QStringLiteral("B4")).toString(), QStringLiteral("广药集团"));
        QCOMPARE(sheet.value(QStringLiteral("B7")).toString(), QStringLiteral("杭州日用百货"));
        // Cell type s marks a shared string, so the phone number is stored as text rather than as
        // a number.
        QCOMPARE(sheet.cell(QStringLiteral("D7")).type, QStringLiteral("s"));
        QCOMPARE(sheet.value(QStringLiteral("D7")).toString(), QStringLiteral("0571-87001234"));
        QCOMPARE(sheet.value(QStringLiteral("G5")).toString(), QStringLiteral("XK002"));

        // A cancelled dialog writes nothing and says nothing.
        prompts.clear();
        button(&list, "RzBitBtn2")->click();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().kind, QStringLiteral("save"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("suppliers.xlsx")});
        // With no name queued, the dialog counts as cancelled: the only record is the save dialog
        // itself, and no file named 123 or 123.xlsx appears in the working directory either.
        QVERIFY(!QFile::exists(QStringLiteral("123")) && !QFile::exists(QStringLiteral("123.xlsx")));
    }

    void printsWithTheClientTemplates()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        Tfmgys list;
        list.show();
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("DELETE FROM reportfile WHERE f_tplid = 'client'")));
        int blocked = 0;
        {
            // Shown without waiting, over the list; without a template only 退出 works.
            Modal::ScopedHook hook([&](QDialog *) { return ++blocked, int(QDialog::Rejected); });
            button(&list, "RzBitBtn1")->click();
        }
        QCOMPARE(blocked, 0);
        QVERIFY(fmdy && fmdy->isVisible());
        QCOMPARE(fmdy->parent(), &list);
        QVERIFY(!button(fmdy, "RzBitBtn1")->isEnabled());
        QVERIFY(!button(fmdy, "RzBitBtn2")->isEnabled());
        fmdy->close();
        flushDeletes();
        // fmdy reads null once the closed window's deferred deletion has run.
        QVERIFY(!fmdy);

        QVERIFY(q.exec(QStringLiteral("INSERT INTO reportfile (f_tplid, F_filename) VALUES ('client', 'client')")));
        QDir(tdb.baseDir()).mkpath(QStringLiteral("report"));
        // The template is registered in reportfile and copied into the report folder under the
        // test's base directory, which enables the print window's buttons.
        QVERIFY(QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../report/client.html"),
                            AppPaths::fileInFolder(QStringLiteral("report"), QStringLiteral("client.html"))));
        button(&list, "RzBitBtn1")->click();
        QVERIFY(fmdy);
        button(fmdy, "RzBitBtn1")->click(); // 打印机: a PDF in print/ here
        const QString printed = AppPaths::folder(QStringLiteral("print"));
        const QStringList pdfs = QDir(printed).entryList({QStringLiteral("*.pdf")});
        QCOMPARE(pdfs.size(), 1);
        // Blanks are stripped before matching, so cells printed side by side run together, as in
        // 1广药集团.
        const QString text = PdfText::simplified(printed + u'/' + pdfs.first()).remove(u' ');
        for (const QString &expected : {QStringLiteral("供应商信息表"), QStringLiteral("1广药集团"),
                                        QStringLiteral("杭州日用百货"), QStringLiteral("市第一医院"),
                                        QStringLiteral("0571-87001234"), QStringLiteral("共5家")})
            QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
    }
};

#include "pgys_test.moc"
PHARMA_TEST(SupplierListTest, BothEngines)
