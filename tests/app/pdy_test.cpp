/*
 * Tests the print module Tfmdy against a small sales table: which templates a report key lists,
 * who may design them, printing to a PDF when no printer is found, the screen preview, refused
 * template names, and when the module frees itself. Before each test, init resets the session,
 * opens a TestDatabase, builds the main window and fills t_sale with ticket LS1 (three rows) and
 * LS2 (one row). After each test, cleanup removes any modal hook, deletes whatever module the
 * global fmdy still points to, and flushes deferred deletes before dropping the window and the
 * database. receiptModule ties a report key to a template file written into the report folder, and
 * loads ticket LS1 into dyado. Dialogs are answered through Modal::ScopedHook and message boxes
 * through ScriptedPrompt, so nothing blocks and each test can read what would have been shown.
 */
#include "app/core/session.h"
#include "pdftext.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/pdy.h"
#include "app/pmain.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/reportpreview.h"
#include "platform/core/reporttemplate.h"
#include "platform/templateeditor.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A receipt that reads head fields, rows, sums and both marks, with column names written in
// other letter cases than the query's (PostgreSQL returns them in lower case).
const char *kReceipt = R"(<html><head><meta name="page-size" content="80mm auto"></head>
<body style="font-family: 'WenQuanYi Zen Hei'; font-size: 9pt;">
<p>{{TITLE}} 单号{{F_ProofNo}} {{dybj}}</p>
{{#pjms}}<p>重打：{{pjms}}</p>{{/pjms}}
<table width="100%">{{#rows}}<tr><td>{{品名}}</td><td align="right">{{F_QTY}}</td><td align="right">{{f_money}}</td></tr>{{/rows}}</table>
<p>合计数量{{sum.f_qty}} 合计金额{{sum2.F_Money}} 共{{rowcount}}行</p>
</body></html>)";

// 品名 is an alias so the template's {{品名}} finds it. F_qty and F_money are in other letter cases
// than the template's {{F_QTY}} and {{f_money}}, so those lookups must ignore case. Ordering by
// f_index keeps the PDF lines in the order the tests search for.
const char *kSaleQuery = "select '零售小票' as title, f_proofno, f_name as 品名, F_qty, F_money from t_sale "
                         "where f_proofno=? order by f_index";

// Searches all descendants by object name and returns null when none matches; callers use the
// result directly.
QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

QComboBox *templates(QWidget *w)
{
    return w->findChild<QComboBox *>(QStringLiteral("RzComboBox1"));
}

// Keeps the combo's order, so QCOMPARE against a literal list also checks the order.
QStringList items(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Delivers pending deleteLater events now; without this, a module that closed itself would still
// exist and the guard and fmdy checks would fail.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class PrintModuleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> mDb;
    std::unique_ptr<Tfmmain> mMain;

    // With no values the SQL runs as is; otherwise it is prepared and the values are bound in
    // order. A failure is recorded against the test and ends only this helper.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q;
        if (values.isEmpty()) {
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + u' ' + sql));
            return;
        }
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text() + u' ' + sql));
    }

    // A reportfile row ties a report key to a template name without extension; the file looked up
    // is that name plus ".html" in the report folder, as the missing-file test shows.
    void registerTemplate(const QString &key, const QString &name)
    {
        exec(QStringLiteral("insert into reportfile (f_tplid, F_filename) values (?, ?)"), {key, name});
    }

    static QString reportFolder() { return AppPaths::folder(QStringLiteral("report")); }

    // mkpath creates the report folder when it is missing; the bytes are written unchanged, so the
    // UTF-8 text of kReceipt reaches the file as is.
    static void writeTemplate(const QString &fileName, const QByteArray &text)
    {
        QDir().mkpath(reportFolder());
        QFile f(QDir(reportFolder()).filePath(fileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A module of a test report key with the receipt template and ticket LS1 in dyado.
    Tfmdy *receiptModule()
    {
        registerTemplate(QStringLiteral("TestReceipt"), QStringLiteral("小票"));
        writeTemplate(QStringLiteral("小票.html"), kReceipt);
        auto *m = new Tfmdy;
        m->LoadTemplates(QStringLiteral("TestReceipt"));
        m->dyado.prepare(QString::fromUtf8(kSaleQuery));
        m->dyado.addBindValue(QStringLiteral("LS1"));
        // A failed query only warns, and the test goes on with an empty dyado.
        if (!m->dyado.exec())
            qWarning() << m->dyado.lastError().text();
        return m;
    }

    // Only .pdf files in the print folder are counted, so the size of this list is the number of
    // prints made.
    static QStringList printedFiles()
    {
        return QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        Session::current() = Session(); // nobody logged in, no parameters read
        mDb = std::make_unique<TestDatabase>();
        // Without PostgreSQL the whole test is skipped instead of failed.
        if (mDb->shouldSkip())
            QSKIP("PostgreSQL not available");
        QVERIFY2(mDb->ok(), qPrintable(mDb->error()));
        mMain = std::make_unique<Tfmmain>();
        Session::current().user = QStringLiteral("clerk");
        exec(QStringLiteral("create table t_sale (f_proofno text, f_index integer, f_name text, F_qty integer, "
                            "F_money double precision)"));
        // LS1 sums to quantity 2+1+3 = 6 and money 25.5+12.25+26.0 = 63.75, the totals expected in
        // the printed text; LS2 exists only to prove that other tickets stay out.
        const QVariantList rows[] = {{"LS1", 1, "阿莫西林胶囊", 2, 25.5},
                                     {"LS1", 2, "板蓝根颗粒", 1, 12.25},
                                     {"LS1", 3, "维生素C", 3, 26.0},
                                     {"LS2", 1, "藿香正气水", 9, 9.0}};
        for (const QVariantList &r : rows)
            exec(QStringLiteral("insert into t_sale (f_proofno, f_index, f_name, F_qty, F_money) values (?, ?, ?, ?, ?)"), r);
    }

    void cleanup()
    {
        Modal::setHook({});
        // Deleting a null fmdy does nothing; the check that follows shows that fmdy is cleared
        // once its module is gone.
        delete fmdy;
        flushDeletes();
        QVERIFY(!fmdy);
        // The main window goes before the database that its windows may still use.
        mMain.reset();
        mDb.reset();
    }

    // TestBack matches testback and TESTBACK but not TestReceipt; the stored "  退货单  " is listed
    // trimmed, and the first name becomes current. Loading an unknown key afterwards must empty
    // the list, not keep the old names.
    void listsTheTemplatesOfAKeyInAnyLetterCase()
    {
        registerTemplate(QStringLiteral("testback"), QStringLiteral("  退货单  "));
        registerTemplate(QStringLiteral("TestReceipt"), QStringLiteral("小票"));
        registerTemplate(QStringLiteral("TESTBACK"), QStringLiteral("退货单二"));
        auto *m = new Tfmdy;
        QCOMPARE(fmdy, m);
        m->LoadTemplates(QStringLiteral("TestBack"));
        QCOMPARE(items(templates(m)), (QStringList{QStringLiteral("退货单"), QStringLiteral("退货单二")}));
        QCOMPARE(templates(m)->currentText(), QStringLiteral("退货单"));
        m->LoadTemplates(QStringLiteral("nothing"));
        QCOMPARE(templates(m)->count(), 0);
    }

    // Only "admin" qualifies; surrounding blanks are ignored but letter case is not, and an empty
    // user is refused.
    void designIsOfferedToAdminOnly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("offered");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("admin with blanks") << "  admin " << true;
        QTest::newRow("Admin") << "Admin" << false;
        QTest::newRow("ADMIN") << "ADMIN" << false;
        QTest::newRow("another user") << "clerk" << false;
        QTest::newRow("nobody") << "" << false;
    }
    void designIsOfferedToAdminOnly()
    {
        QFETCH(QString, user);
        QFETCH(bool, offered);
        Session::current().user = user;
        Tfmdy *m = receiptModule();
        m->show();
        // isHidden is used because it reflects the module's own choice whatever the parent's
        // visibility; the print button must take focus so that Enter prints.
        QCOMPARE(!button(m, "RzBitBtn2")->isHidden(), offered);
        QVERIFY(button(m, "RzBitBtn1")->isEnabled());
        QCOMPARE(m->focusWidget(), button(m, "RzBitBtn1"));
    }

    // Without a template, print and design are disabled, leaving exit, which must both close and
    // free the module.
    void noTemplatesLeaveOnlyExit()
    {
        Session::current().user = QStringLiteral("admin");
        auto *m = new Tfmdy;
        m->LoadTemplates(QStringLiteral("TestReceipt"));
        m->show();
        QVERIFY(!button(m, "RzBitBtn1")->isEnabled());
        QVERIFY(!button(m, "RzBitBtn2")->isEnabled());
        QVERIFY(button(m, "RzBitBtn3")->isEnabled());
        QPointer<Tfmdy> guard(m);
        button(m, "RzBitBtn3")->click();
        flushDeletes();
        QVERIFY(!guard);
        QVERIFY(!fmdy);
    }

    // The first radio (printer) is the default. PrintMark fills {{dybj}} after the ticket number,
    // and ReprintMark, being non-empty, opens the {{#pjms}} section.
    void printerWithoutAPrinterWritesAPdfAndSaysWhere()
    {
        ScriptedPrompt prompts;
        Tfmdy *m = receiptModule();
        m->PrintMark = QStringLiteral("*");
        m->ReprintMark = QStringLiteral("补");
        m->show();
        QVERIFY(m->findChild<QRadioButton *>(QStringLiteral("RzRadioGroup1Item0"))->isChecked());
        QPointer<Tfmdy> guard(m);
        button(m, "RzBitBtn1")->click();

        const QStringList files = printedFiles();
        QCOMPARE(files.size(), 1);
        // The PDF is named after the template, then a dash.
        QVERIFY(files.first().startsWith(QStringLiteral("小票-")));
        const QString pdf = QDir(AppPaths::folder(QStringLiteral("print"))).filePath(files.first());
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有找到打印机，已打印到文件：\n%1").arg(pdf)});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));

        const QString text = PdfText::simplified(pdf);
        // 26.0 must print as "26", and the totals are the LS1 sums 6 and 63.75 over 3 rows.
        for (const char *s : {"零售小票 单号LS1 *", "重打：补", "阿莫西林胶囊 2 25.5", "板蓝根颗粒 1 12.25", "维生素C 3 26",
                              "合计数量6 合计金额63.75 共3行"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QStringLiteral(" not in: ") + text));
        QVERIFY(!text.contains(QStringLiteral("藿香正气水")));
        QCOMPARE(PdfText::pageCount(pdf), 1);

        // Printed, the module closes and frees itself.
        flushDeletes();
        QVERIFY(!guard);
        QVERIFY(!fmdy);
    }

    // A screen reader reaches 确定 while the no-printer box is open (modality does not stop it):
    // the presses are ignored, the report is printed once, and the module closes after the box.
    void confirmPressedWhileItsBoxIsOpenPrintsOnce()
    {
        ScriptedPrompt prompts;
        Tfmdy *m = receiptModule();
        m->show();
        QPointer<Tfmdy> guard(m);
        // whileOpen runs while the box is shown; it presses only during the first box and only
        // while the module exists, and the module must still be visible at that point.
        prompts.whileOpen = [&] {
            if (prompts.shown.size() > 1 || !guard)
                return;
            drive::pressAccessibly(button(guard, "RzBitBtn1"));
            drive::pressAccessibly(button(guard, "RzBitBtn1"));
            QVERIFY(guard && guard->isVisible());
        };
        button(m, "RzBitBtn1")->click();
        QCOMPARE(printedFiles().size(), 1);
        QCOMPARE(prompts.texts().size(), 1);
        QVERIFY(prompts.texts().first().startsWith(QStringLiteral("没有找到打印机，已打印到文件")));
        flushDeletes();
        QVERIFY(!guard);
        QVERIFY(!fmdy);
    }

    // Binding a data set replaces dyado: only LS2 reaches the PDF. Its quantity total is 9 and its
    // money total is expected as "9.00". With ReprintMark left unset, the 重打 section is absent.
    void aBoundDataSetIsPrintedInsteadOfDyado()
    {
        ScriptedPrompt prompts;
        Tfmdy *m = receiptModule();
        QSqlQueryModel grid;
        grid.setQuery(QStringLiteral("select '退货小票' as Title, f_proofno as F_PROOFNO, f_name as 品名, F_qty, F_money "
                                     "from t_sale where f_proofno='LS2'"));
        QVERIFY2(!grid.lastError().isValid(), qPrintable(grid.lastError().text()));
        m->bindDataSet(ReportData::fromModel(grid));
        m->show();
        button(m, "RzBitBtn1")->click();
        QCOMPARE(printedFiles().size(), 1);
        const QString text =
            PdfText::simplified(QDir(AppPaths::folder(QStringLiteral("print"))).filePath(printedFiles().first()));
        QVERIFY2(text.contains(QStringLiteral("退货小票 单号LS2")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("藿香正气水 9 9")));
        QVERIFY(text.contains(QStringLiteral("合计数量9 合计金额9.00 共1行")));
        QVERIFY(!text.contains(QStringLiteral("阿莫西林胶囊")));
        QVERIFY(!text.contains(QStringLiteral("重打")));
    }

    // The second radio selects the screen. The hook waits until the preview has finished laying
    // out pages, then saves through ActionSavePdf, which takes its file name from
    // prompts.fileNames and gains ".pdf". Nothing lands in the print folder and no box is shown.
    void screenShowsAPreviewThatSavesAPdf()
    {
        ScriptedPrompt prompts;
        QTemporaryDir out;
        const QString saved = out.filePath(QStringLiteral("收据"));
        prompts.fileNames.enqueue(saved);
        Tfmdy *m = receiptModule();
        int pages = -1;
        QString title;
        Modal::ScopedHook hook([&](QDialog *d) {
            if (d->objectName() != u"ReportPreview")
                return int(QDialog::Rejected);
            title = d->windowTitle();
            d->show();
            auto *preview = qobject_cast<ReportPreviewDialog *>(d);
            if (!QTest::qWaitFor([&] { return preview->complete(); }))
                return int(QDialog::Rejected);
            pages = preview->pageCount();
            d->findChild<QAction *>(QStringLiteral("ActionSavePdf"))->trigger();
            d->hide();
            return int(QDialog::Accepted);
        });
        m->show();
        m->findChild<QRadioButton *>(QStringLiteral("RzRadioGroup1Item1"))->setChecked(true);
        QPointer<Tfmdy> guard(m);
        button(m, "RzBitBtn1")->click();
        QCOMPARE(pages, 1);
        // The template's first line is its heading.
        QCOMPARE(title, QStringLiteral("打印预览 - 零售小票 单号LS1"));
        QVERIFY(printedFiles().isEmpty());
        QVERIFY(prompts.texts().isEmpty());
        QVERIFY(PdfText::simplified(saved + QStringLiteral(".pdf")).contains(QStringLiteral("合计数量6 合计金额63.75")));
        flushDeletes();
        QVERIFY(!guard);
    }

    // x.html really exists in the base folder, so a refusal cannot come from a missing file.
    // "../x" must be refused by both print and design with the same error box, no dialog may open,
    // and the module stays open.
    void namesThatLeaveTheReportFolderAreRefused()
    {
        ScriptedPrompt prompts;
        Session::current().user = QStringLiteral("admin");
        QFile outside(QDir(AppPaths::baseDir()).filePath(QStringLiteral("x.html")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(kReceipt);
        outside.close();
        Tfmdy *m = receiptModule();
        bool opened = false;
        Modal::ScopedHook hook([&](QDialog *) {
            opened = true;
            return int(QDialog::Rejected);
        });
        m->show();
        templates(m)->setEditText(QStringLiteral("../x"));
        button(m, "RzBitBtn1")->click();
        button(m, "RzBitBtn2")->click();
        QCOMPARE(prompts.texts(), QStringList(2, QStringLiteral("模版名称无效：../x")));
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("错误"));
        QVERIFY(!opened);
        QVERIFY(printedFiles().isEmpty());
        flushDeletes();
        QCOMPARE(fmdy, m); // still open for another choice
    }

    // The key is given in lower case, the stored name " Receipt " is trimmed, and the file
    // RECEIPT.Html is still found. A data set with only a title column is enough to print.
    void theFileIsFoundWhateverItsLetterCase()
    {
        ScriptedPrompt prompts;
        registerTemplate(QStringLiteral("TestReceipt"), QStringLiteral(" Receipt "));
        writeTemplate(QStringLiteral("RECEIPT.Html"), kReceipt);
        auto *m = new Tfmdy;
        m->LoadTemplates(QStringLiteral("testreceipt"));
        m->bindDataSet(ReportData{{QStringLiteral("title")}, {{QStringLiteral("补打小票")}}});
        m->show();
        button(m, "RzBitBtn1")->click();
        QCOMPARE(printedFiles().size(), 1);
        QVERIFY(printedFiles().first().startsWith(QStringLiteral("Receipt-")));
    }

    // The message names the full path with ".html", and the module stays open for another choice.
    void aMissingFileIsReportedAndTheModuleStays()
    {
        ScriptedPrompt prompts;
        registerTemplate(QStringLiteral("TestReceipt"), QStringLiteral("gone"));
        auto *m = new Tfmdy;
        m->LoadTemplates(QStringLiteral("TestReceipt"));
        m->show();
        button(m, "RzBitBtn1")->click();
        QCOMPARE(prompts.texts(),
                 QStringList{QStringLiteral("模版文件不存在：%1").arg(QDir(reportFolder()).filePath(QStringLiteral("gone.html")))});
        flushDeletes();
        QCOMPARE(fmdy, m);
    }

    // After the first edit the preview shows the LS1 rows. An unclosed {{#rows}} must show an
    // error and leave the preview at the last good HTML. Closing asks whether to save; answering
    // No leaves the file with the text saved earlier.
    void designEditsTheFileWithALivePreview()
    {
        ScriptedPrompt prompts;
        Session::current().user = QStringLiteral("admin");
        Tfmdy *m = receiptModule();
        m->PrintMark = QStringLiteral("*");
        const QString edited = QStringLiteral("<p>共{{rowcount}}行 {{#rows}}{{品名}}、{{/rows}}</p>");
        QString firstHtml, editedHtml, brokenMessage, brokenHtml;
        int previewPages = -1;
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *editor = qobject_cast<TemplateEditor *>(d);
            if (!editor)
                return int(QDialog::Rejected);
            d->show();
            firstHtml = editor->document().html();
            previewPages = d->findChild<QPrintPreviewWidget *>(QStringLiteral("TemplatePreview"))->pageCount();
            auto *text = d->findChild<QPlainTextEdit *>(QStringLiteral("TemplateText"));
            text->selectAll();
            text->insertPlainText(edited);
            // The preview follows the typing after a short pause (longer on a busy machine).
            (void)QTest::qWaitFor([&] { return editor->document().html() != firstHtml; }, 10000);
            editedHtml = editor->document().html();
            button(d, "SaveButton")->click();

            text->selectAll();
            text->insertPlainText(QStringLiteral("{{#rows}}"));
            editor->refreshPreview();
            brokenMessage = d->findChild<QLabel *>(QStringLiteral("TemplateMessage"))->text();
            brokenHtml = editor->document().html();
            prompts.answers.enqueue(PromptService::Answer::No); // leave without saving the broken text
            button(d, "CloseButton")->click();
            return d->result();
        });
        m->show();
        button(m, "RzBitBtn2")->click();

        QVERIFY(firstHtml.contains(QStringLiteral("零售小票 单号LS1 *")));
        QVERIFY(firstHtml.contains(QStringLiteral("合计数量6 合计金额63.75 共3行")));
        QCOMPARE(previewPages, 1);
        QCOMPARE(editedHtml, QStringLiteral("<p>共3行 阿莫西林胶囊、板蓝根颗粒、维生素C、</p>"));
        QVERIFY2(brokenMessage.startsWith(QStringLiteral("模版有错误：")), qPrintable(brokenMessage));
        QCOMPARE(brokenHtml, editedHtml);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("模版已修改，要保存吗?")});

        QFile f(QDir(reportFolder()).filePath(QStringLiteral("小票.html")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), edited);
        flushDeletes();
        QCOMPARE(fmdy, m); // the module stays open after designing
    }

    void modalUseFreesTheModuleWhenItCloses()
    {
        Tfmdy *m = receiptModule();
        QPointer<Tfmdy> guard(m);
        // The zero-delay timer fires only once Modal::exec's event loop runs, so exit is pressed
        // from inside the modal call.
        QTimer::singleShot(0, m, [m] { button(m, "RzBitBtn3")->click(); });
        Modal::exec(fmdy);
        flushDeletes();
        QVERIFY(!guard);
        QVERIFY(!fmdy);
    }

    // The SAMPLE key must list its three shipped templates in this order. Each one must open and
    // build with empty data and marks, read from the build's own report folder; the database's
    // base folder is restored afterwards.
    void theShippedExamplesAreRegisteredAndRender()
    {
        auto *m = new Tfmdy;
        m->LoadTemplates(QStringLiteral("SAMPLE"));
        const QStringList names = items(templates(m));
        QCOMPARE(names, (QStringList{QStringLiteral("sample_receipt"), QStringLiteral("sample_document"),
                                     QStringLiteral("sample_report")}));
        AppPaths::setBaseDir(QString()); // the build's own report folder
        for (const QString &name : names) {
            ReportTemplate tpl;
            QString error, html;
            QVERIFY2(tpl.open(name, ReportTemplate::IfMissing::Fail, &error), qPrintable(error));
            ReportDocument doc;
            QVERIFY2(ReportDocument::build(tpl.text(), ReportData(), ReportMarks(), &doc, &error), qPrintable(error));
        }
        AppPaths::setBaseDir(mDb->baseDir());
    }
};

#include "pdy_test.moc"
PHARMA_TEST(PrintModuleTest, BothEngines)
