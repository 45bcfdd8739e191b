/*
 * Tests report templates end to end: rendering tags against sample sale lines, reading page
 * settings from meta tags, finding and guarding template files by name, and writing PDFs that are
 * read back through PdfText for page count, size and text. Helpers build data sets and load
 * shipped templates from the report folder beside the executable. Most tests go through
 * ReportDocument::build, then ReportOutput::writePdf into one temporary folder held by the test
 * object. Long-report tests drive the progress dialog with zero-interval timers, which fire only
 * while the called code lets the event loop run. cleanup resets the base folder after each test,
 * so one test's AppPaths setting does not reach the next.
 */
#include "pdftext.h"
#include "testregistry.h"

#include "platform/core/apppaths.h"
#include "platform/core/numbertext.h"
#include "platform/reportprinter.h"
#include "platform/core/reporttemplate.h"

#include <QApplication>
#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QFile>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Three sale lines: a NULL and an empty cell, a value that needs escaping, binary fractions
// whose sum must not show rounding noise.
ReportData saleLines()
{
    ReportData d;
    // F_Code is in mixed case so the letter-case rows can reach it under any spelling.
    d.columns = {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("F_Code"),
                 QStringLiteral("备注"), QStringLiteral("单价")};
    d.rows << QVariantList{QStringLiteral("阿莫西林胶囊"), 2, 25.5, QStringLiteral("A01"), QVariant(), 0.1};
    d.rows << QVariantList{QStringLiteral("板蓝根颗粒"), 1, 12.25, QStringLiteral("B02"), QStringLiteral("<b>&'\""), 0.2};
    // The third row's 金额 is a null QVariant, its 备注 an empty QString and its 单价 a string rather
    // than a number, so the sums must read numeric text too.
    d.rows << QVariantList{QStringLiteral("维生素C"), 3, QVariant(), QStringLiteral("C03"), QString(), QStringLiteral("0.05")};
    return d;
}

// Returns the text of report/<name>.html beside the test executable, or an empty string when the
// file cannot be opened; callers turn that into a failure with QVERIFY on isEmpty.
QString shippedTemplate(const QString &name)
{
    QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report/%1.html").arg(name)));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Goods rows numbered G00001 upwards, enough for many pages.
ReportData numberedGoods(int count)
{
    ReportData d;
    // The first column, 报表名称, repeats one title in every row, so a head tag reading it from the
    // first row gets the report's name.
    d.columns = {QStringLiteral("报表名称"), QStringLiteral("编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                 QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("成本"), QStringLiteral("金额"),
                 QStringLiteral("毛利")};
    // G%1 with width 5, base 10 and '0' fill: i = 42 gives G00042. Each row has 数量 1, 成本 2.5, 金额
    // 3.5 and 毛利 1.0, so 1500 rows total 1500, 3750.00, 5250.00 and 1500.00.
    for (int i = 1; i <= count; ++i)
        d.rows << QVariantList{QStringLiteral("商品销售汇总"), QStringLiteral("G%1").arg(i, 5, 10, QChar('0')),
                               // Every seventh name wraps onto a second line.
                               i % 7 == 0 ? QStringLiteral("复方甘草口服溶液（大包装）小儿氨酚黄那敏颗粒%1").arg(i)
                                          : QStringLiteral("阿莫西林胶囊%1").arg(i),
                               QStringLiteral("0.25g*24粒"), QStringLiteral("盒"), 1, 2.5, 3.5, 1.0};
    return d;
}

// Finds the report's progress dialog among top-level widgets by its object name ReportProgress;
// null when none is open, which the tests use to check that nothing is left on screen.
QProgressDialog *progressDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->objectName() == u"ReportProgress")
            return d;
    return nullptr;
}

void writeFile(const QString &path, const QByteArray &text)
{
    // mkpath first, so a path under a folder that does not exist yet, such as report/, can be
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// Each private slot is a QtTest test; a slot ending in _data supplies the rows that QFETCH reads
// in its partner.
class ReportTemplateTest : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // Builds the document from a template and writes it as a PDF named file inside mDir, the
    // temporary folder kept for the whole test object. On a build or write failure it logs the
    // error and returns an empty path, so each caller checks isEmpty before reading the PDF.
    QString pdfOf(const QString &templateText, const ReportData &data, const ReportMarks &marks, const QString &file)
    {
        ReportDocument doc;
        QString error;
        if (!ReportDocument::build(templateText, data, marks, &doc, &error)) {
            qWarning() << error;
            return QString();
        }
        const QString path = mDir.filePath(file);
        if (!ReportOutput::writePdf(doc, path, &error)) {
            qWarning() << error;
            return QString();
        }
        return path;
    }

private Q_SLOTS:
    // QtTest runs this after every test function; clearing the base folder undoes the setBaseDir
    // calls made by the file-name tests.
    void cleanup() { AppPaths::setBaseDir(QString()); }

    void rendersTags_data()
    {
        // Each row is rendered against saleLines with 补 as pjms and * as dybj.
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QString>("expected");
        QTest::newRow("head fields come from the first row") << "{{名称}}/{{数量}}" << "阿莫西林胶囊/2";
        QTest::newRow("a block per row, in order") << "{{#rows}}{{名称}};{{/rows}}" << "阿莫西林胶囊;板蓝根颗粒;维生素C;";
        // Worked: 数量 is 2+1+3 = 6; 金额 is 25.5+12.25 = 37.75, the null skipped; 单价 is 0.1+0.2+0.05
        // = 0.35, with no binary rounding tail. sum2 fixes two decimals, so 6 prints as 6.00.
        QTest::newRow("sums as general number text") << "{{sum.数量}}|{{sum.金额}}|{{sum.单价}}" << "6|37.75|0.35";
        QTest::newRow("sums with two decimals") << "{{sum2.数量}}|{{sum2.金额}}" << "6.00|37.75";
        // 金额 has one null cell, so count.金额 is 2, while count.数量 and rowcount are 3.
        QTest::newRow("counts of numbers and rows") << "{{count.金额}}/{{count.数量}}/{{rowcount}}" << "2/3/3";
        QTest::newRow("a text column has no sum") << "[{{sum.名称}}][{{count.名称}}]" << "[][]";
        QTest::newRow("both marks") << "{{pjms}}{{dybj}}" << "补*";
        QTest::newRow("a section shows while its mark is set") << "{{#pjms}}[重打{{pjms}}]{{/pjms}}" << "[重打补]";
        // Only the second row has a 备注, so the first and third print nothing between their bars.
        QTest::newRow("values are HTML-escaped") << "{{#rows}}{{备注}}|{{/rows}}" << "|&lt;b&gt;&amp;&#39;&quot;||";
        // The third row's 金额 is null and prints empty, rather than falling back to the first row's
        // 25.5.
        QTest::newRow("an empty cell never shows the head value") << "{{#rows}}{{金额}},{{/rows}}" << "25.5,12.25,,";
        // The first row's null and the third row's empty string both show the inverted section;
        // the second row's text hides it.
        QTest::newRow("empty cells are false in sections") << "{{#rows}}{{^备注}}-{{/备注}}{{/rows}}" << "--";
        // f_code and F_CODE at head level read the first row; ROWS opens the rows section in upper
        // case.
        QTest::newRow("names in any letter case") << "{{f_code}}{{F_CODE}}{{#ROWS}}{{f_CoDe}}{{/ROWS}}" << "A01A01A01B02C03";
        QTest::newRow("unknown names print nothing") << "[{{nothing}}][{{sum.nothing}}]" << "[][]";
        QTest::newRow("partials are not read") << "[{{> 名称}}]" << "[]";
        // Section tags alone on their lines are dropped with their line break, so the output has
        // one line per table row.
        QTest::newRow("section tags alone on their lines leave no lines")
            << "<table>\n{{#rows}}\n  <tr><td>{{名称}}</td></tr>\n{{/rows}}\n</table>"
            << "<table>\n  <tr><td>阿莫西林胶囊</td></tr>\n  <tr><td>板蓝根颗粒</td></tr>\n  <tr><td>维生素C</td></tr>\n</table>";
    }
    void rendersTags()
    {
        QFETCH(QString, tpl);
        QFETCH(QString, expected);
        QString html, error;
        // render writes the HTML and the error through the two pointers; QVERIFY2 prints that
        // error when rendering fails.
        QVERIFY2(ReportTemplate::render(tpl, saleLines(), ReportMarks{QStringLiteral("补"), QStringLiteral("*")}, &html,
                                        &error),
                 qPrintable(error));
        QCOMPARE(html, expected);
    }

    // A preview is titled "打印预览 - " with the report's own heading as filled: its <title>,
    // else its first paragraph or heading; the template's name only when it has neither.
    void previewsAreTitledWithTheReportsHeading_data()
    {
        QTest::addColumn<QString>("tpl"); // a shipped template by name, or "<...>" a template text
        QTest::addColumn<QString>("title");
        // Each shipped template's heading, as filled, follows the prefix 打印预览 - .
        for (const auto &[key, heading] : {std::pair{"spxs", "商品销售汇总"}, {"CXSP", "促销商品销售汇总"},
                                           {"xsy", "销售员业绩汇总"}, {"ksjh", "客商进货汇总"},
                                           {"spjh", "商品进货汇总"}, {"cfdj", "处方药销售登记"},
                                           {"buy", "药品(商品)验收单"}})
            QTest::newRow(key) << QString::fromLatin1(key) << QStringLiteral("打印预览 - ") + QString::fromUtf8(heading);
        // sample_report heads its page with the 报表名称 tag, which the renamed first column fills
        // with the first row's 阿莫西林胶囊.
        QTest::newRow("a heading filled from the data")
            << "sample_report" << QStringLiteral("打印预览 - 阿莫西林胶囊");
        // The <title> wins over the later paragraph, and &amp; reads back as a single &.
        QTest::newRow("its <title> first")
            << "<html><head><title>月度&amp;报表</title></head><body><p>别的</p></body></html>"
            << QStringLiteral("打印预览 - 月度&报表");
        // The heading's text is joined across its inner <b> and trimmed: ' 盘点<b>单</b> ' gives 盘点单.
        QTest::newRow("a heading element")
            << "<html><body>\n<h2 align=\"center\"> 盘点<b>单</b> </h2><table><tr><td>x</td></tr></table></body></html>"
            << QStringLiteral("打印预览 - 盘点单");
        // Neither the table cell nor the later paragraph counts as a heading, so the fallback 模版
        // passed to previewTitle is used.
        QTest::newRow("neither: the template's name")
            << "<html><body><table><tr><td>{{名称}}</td></tr></table><p>第二页</p></body></html>"
            << QStringLiteral("打印预览 - 模版");
    }
    void previewsAreTitledWithTheReportsHeading()
    {
        QFETCH(QString, tpl);
        QFETCH(QString, title);
        // A leading '<' marks template text; any other value is a shipped template's name.
        const QString text = tpl.startsWith(u'<') ? tpl : shippedTemplate(tpl);
        QVERIFY(!text.isEmpty());
        ReportData data = saleLines();
        // The first column is renamed so that shipped templates heading their report with {{报表名称}}
        // show the first row's name.
        data.columns[0] = QStringLiteral("报表名称");
        ReportDocument doc;
        QString error;
        // The marks are left empty, so the titles do not depend on pjms or dybj.
        QVERIFY2(ReportDocument::build(text, data, {}, &doc, &error), qPrintable(error));
        QCOMPARE(ReportOutput::previewTitle(doc, QStringLiteral("模版")), title);
    }

    void emptyMarksAndEmptyDataPrintNothing()
    {
        // With no rows the output is [|0|0.00|0||no mark]: head fields print nothing, sums print 0
        // and 0.00, rowcount 0, the rows section nothing, an empty pjms hides its section and an
        // empty dybj shows its inverted one.
        ReportData none = saleLines();
        none.rows.clear();
        QString html, error;
        QVERIFY(ReportTemplate::render(
            QStringLiteral("[{{名称}}|{{sum.数量}}|{{sum2.金额}}|{{rowcount}}|{{#rows}}x{{/rows}}|{{#pjms}}m{{/pjms}}{{^dybj}}no mark{{/dybj}}]"),
            none, ReportMarks{}, &html, &error));
        QCOMPARE(html, QStringLiteral("[|0|0.00|0||no mark]"));
    }

    void columnsRepeatedByAJoinKeepTheFirst()
    {
        ReportData d;
        // Names differing only in letter case are one name, and the first, f_proofno, wins. So
        // {{F_ProofNo}} reads LS1 even though F_PROOFNO holds null in that row.
        d.columns = {QStringLiteral("f_proofno"), QStringLiteral("F_PROOFNO"), QStringLiteral("数量")};
        d.rows << QVariantList{QStringLiteral("LS1"), QVariant(), 1};
        QString html;
        // The error pointer is null here, and render still succeeds.
        QVERIFY(ReportTemplate::render(QStringLiteral("{{f_proofno}}{{#rows}}/{{F_ProofNo}}{{/rows}}"), d, {}, &html, nullptr));
        QCOMPARE(html, QStringLiteral("LS1/LS1"));
    }

    // A column reads under its grid title too; a title naming another column yields to it.
    void columnsReadUnderTheirTitlesToo()
    {
        ReportData d;
        d.columns = {QStringLiteral("F_spid"), QStringLiteral("F_qty"), QStringLiteral("F_money")};
        // The titles map 编号 to F_spid and 金额 to F_money. The title F_spid on F_qty yields to the
        // real column F_spid, so {{F_SPID}} prints 7 and 8, not 2 and 1.
        d.titles = {QStringLiteral("编号"), QStringLiteral("F_spid"), QStringLiteral("金额")};
        d.rows << QVariantList{7, 2, 3.5} << QVariantList{8, 1, 1.25};
        QString html, error;
        QVERIFY2(ReportTemplate::render(QStringLiteral("{{#rows}}{{编号}}/{{F_SPID}}/{{金额}};{{/rows}}{{sum2.金额}} {{sum.f_money}}"),
                                        d, {}, &html, &error),
                 qPrintable(error));
        // sum2.金额, through the title, and sum.f_money, through the name, both add 3.5+1.25 = 4.75.
        QCOMPARE(html, QStringLiteral("7/7/3.5;8/8/1.25;4.75 4.75"));
    }

    void malformedTemplatesAreRefused_data()
    {
        // Every row must fail build with an error beginning 模版有错误：, including a page size that the
        // page parser rejects.
        QTest::addColumn<QString>("tpl");
        QTest::newRow("unclosed section") << "{{#rows}}{{名称}}";
        // Sections closed in the wrong order are refused, as well as unclosed ones.
        QTest::newRow("crossed sections") << "{{#rows}}{{#pjms}}{{/rows}}{{/pjms}}";
        QTest::newRow("unclosed tag") << "{{名称";
        QTest::newRow("unreadable page size") << "<meta name=\"page-size\" content=\"A9\">";
    }
    void malformedTemplatesAreRefused()
    {
        QFETCH(QString, tpl);
        ReportDocument doc;
        QString error;
        QVERIFY(!ReportDocument::build(tpl, saleLines(), {}, &doc, &error));
        QVERIFY2(error.startsWith(QStringLiteral("模版有错误：")), qPrintable(error));
    }

    void pageSettings_data()
    {
        // head holds meta tags placed inside a <head>; size and margins are in millimetres and are
        // only read when ok is true.
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QMarginsF>("margins");
        // Without page meta tags the page is A4 portrait with 10 mm margins all round.
        QTest::newRow("none: A4, 10 mm") << "<title>x</title>" << true << QSizeF(210, 297) << QMarginsF(10, 10, 10, 10);
        QTest::newRow("A4 landscape") << R"(<meta name="page-size" content="A4 landscape">)" << true << QSizeF(297, 210)
                                      << QMarginsF(10, 10, 10, 10);
        // Tag and attribute names match in any case and with either quote. An 'auto' height parses
        // to a height of 0.
        QTest::newRow("receipt roll, attributes in any order")
            << R"(<META content='80mm auto' NAME='Page-Size'><meta name="page-margins" content="3mm">)" << true
            << QSizeF(80, 0) << QMarginsF(3, 3, 3, 3);
        // Two margins are in CSS order, 5 top and bottom and 8 left and right. QMarginsF takes
        // left, top, right, bottom, so this is (8, 5, 8, 5). Plain numbers count as millimetres.
        QTest::newRow("width and height, two margins")
            << R"(<meta name="page-size" content="210mm 140mm"><meta name="page-margins" content="5 8">)" << true
            << QSizeF(210, 140) << QMarginsF(8, 5, 8, 5);
        // 1 top, 2 right, 3 bottom and 4 left become QMarginsF(4, 1, 2, 3).
        QTest::newRow("four margins: top right bottom left")
            << R"(<meta name="page-margins" content="1mm 2mm 3mm 4mm">)" << true << QSizeF(210, 297) << QMarginsF(4, 1, 2, 3);
        QTest::newRow("unknown paper") << R"(<meta name="page-size" content="A9">)" << false << QSizeF() << QMarginsF();
        // An auto-height roll cannot be turned to landscape, and a centimetre unit is refused.
        QTest::newRow("continuous landscape") << R"(<meta name="page-size" content="80mm auto landscape">)" << false
                                              << QSizeF() << QMarginsF();
        QTest::newRow("centimetres") << R"(<meta name="page-margins" content="2cm">)" << false << QSizeF() << QMarginsF();
        // Left and right margins of 40 mm each leave no width on an 80 mm roll.
        QTest::newRow("margins wider than the paper")
            << R"(<meta name="page-size" content="80mm auto"><meta name="page-margins" content="0 40mm">)" << false
            << QSizeF() << QMarginsF();
    }
    void pageSettings()
    {
        QFETCH(QString, head);
        QFETCH(bool, ok);
        QFETCH(QSizeF, size);
        QFETCH(QMarginsF, margins);
        PageSpec spec;
        QString error;
        // The head is wrapped in a full HTML page, as a template would carry it.
        QCOMPARE(PageSpec::parse(QStringLiteral("<html><head>%1</head><body></body></html>").arg(head), &spec, &error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        // Sizes compare within half a millimetre; margins compare exactly.
        QVERIFY(qAbs(spec.sizeMm.width() - size.width()) < 0.5 && qAbs(spec.sizeMm.height() - size.height()) < 0.5);
        QCOMPARE(spec.marginsMm, margins);
    }

    void templateFilesAreFoundRegardlessOfCase()
    {
        QTemporaryDir base;
        AppPaths::setBaseDir(base.path());
        // The file is spelled Receipt.HTML but is looked up as receipt; fileFor returns the file's
        // real spelling.
        const QString file = QDir(base.path()).filePath(QStringLiteral("report/Receipt.HTML"));
        writeFile(file, "<p>{{名称}}</p>");
        QCOMPARE(ReportTemplate::fileFor(QStringLiteral("receipt")), file);
        ReportTemplate tpl;
        QString error;
        // The name is trimmed but keeps its case: '  RECEIPT  ' opens Receipt.HTML and names the
        // template RECEIPT.
        QVERIFY2(tpl.open(QStringLiteral("  RECEIPT  "), ReportTemplate::IfMissing::Fail, &error), qPrintable(error));
        QCOMPARE(tpl.path(), file);
        QCOMPARE(tpl.name(), QStringLiteral("RECEIPT"));
        QCOMPARE(tpl.text(), QStringLiteral("<p>{{名称}}</p>"));

        // In Fail mode a missing file is reported with the prefix 模版文件不存在：.
        QVERIFY(!tpl.open(QStringLiteral("other"), ReportTemplate::IfMissing::Fail, &error));
        QVERIFY(error.startsWith(QStringLiteral("模版文件不存在：")));
        // A new template for the editor: saving creates its file.
        QVERIFY(tpl.open(QStringLiteral("新模版"), ReportTemplate::IfMissing::StartEmpty, &error));
        QCOMPARE(tpl.text(), QString());
        tpl.setText(QStringLiteral("<p>新</p>"));
        QVERIFY(tpl.save(&error));
        QVERIFY(QFile::exists(QDir(base.path()).filePath(QStringLiteral("report/新模版.html"))));
    }

    void namesThatLeaveTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // Names with a parent step, either slash, an absolute path, a drive prefix or only blanks
        // must all be refused.
        QTest::newRow("parent") << "../x";
        QTest::newRow("parent, backslash") << "..\\x";
        QTest::newRow("sub folder") << "a/b";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("drive") << "c:x";
        QTest::newRow("blank") << "   ";
    }
    void namesThatLeaveTheFolderAreRefused()
    {
        QFETCH(QString, name);
        QTemporaryDir base;
        // The base folder is bin below the temporary folder, and x.html is written in the folder
        // above it.
        AppPaths::setBaseDir(QDir(base.path()).filePath(QStringLiteral("bin")));
        writeFile(QDir(base.path()).filePath(QStringLiteral("x.html")), "outside");
        // fileFor gives an empty path for every such name.
        QCOMPARE(ReportTemplate::fileFor(name), QString());
        ReportTemplate tpl;
        QString error;
        // StartEmpty, which accepts a missing file, still refuses these names with the prefix
        // 模版名称无效：. A save after the failed open must fail too.
        QVERIFY(!tpl.open(name, ReportTemplate::IfMissing::StartEmpty, &error));
        QVERIFY2(error.startsWith(QStringLiteral("模版名称无效：")), qPrintable(error));
        QVERIFY(!tpl.save(&error));
    }

    void receiptPrintsOnARollAsLongAsItsContent()
    {
        ReportData d;
        d.columns = {QStringLiteral("店名"), QStringLiteral("单号"), QStringLiteral("收银员"), QStringLiteral("品名"),
                     QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
        // The two lines belong to one sale, so the shop, number and cashier repeat in each row and
        // head tags read them from the first.
        d.rows << QVariantList{QStringLiteral("康宁大药房"), QStringLiteral("LS0000123"), QStringLiteral("张三"),
                               QStringLiteral("阿莫西林胶囊"), 2, 12.5, 25.0};
        d.rows << QVariantList{QStringLiteral("康宁大药房"), QStringLiteral("LS0000123"), QStringLiteral("张三"),
                               QStringLiteral("板蓝根颗粒"), 1, 15.8, 15.8};
        const QString tpl = shippedTemplate(QStringLiteral("sample_receipt"));
        QVERIFY(!tpl.isEmpty());
        // 补打 as pjms is expected as （补打）, and * as dybj follows the number.
        const QString pdf = pdfOf(tpl, d, ReportMarks{QStringLiteral("补打"), QStringLiteral("*")}, QStringLiteral("r.pdf"));
        QVERIFY(!pdf.isEmpty());
        // A receipt names the cashier and may name a member: the file is the owner's alone.
        QCOMPARE(QFile::permissions(pdf) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        QCOMPARE(PdfText::pageCount(pdf), 1);
        const QSizeF size = PdfText::pageSize(pdf);
        // 80 mm in points is 80 / 25.4 × 72 ≈ 226.8, allowed within one point. The height must lie
        // between 80 points and A4's 297 mm ≈ 841.9 points, so the page is cut to its content
        // rather than a full sheet.
        QVERIFY2(qAbs(size.width() - 80 / 25.4 * 72) < 1, qPrintable(QString::number(size.width())));
        QVERIFY2(size.height() > 80 && size.height() < 297 / 25.4 * 72, qPrintable(QString::number(size.height())));

        const QString text = PdfText::simplified(pdf);
        // 件数 3 is 2+1, and 合计 40.80 is 25.0+15.8 at two decimals.
        for (const char *s : {"康宁大药房", "（补打）", "单号：LS0000123 *", "收银员：张三", "阿莫西林胶囊 2 12.5 25",
                              "板蓝根颗粒 1 15.8 15.8", "件数：3", "合计：40.80"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QStringLiteral(" not in ") + text));
    }

    void documentRunsOverA4PagesWithTitlesOnEach()
    {
        ReportData d;
        d.columns = {QStringLiteral("单据名称"), QStringLiteral("序号"), QStringLiteral("品名"), QStringLiteral("数量"),
                     QStringLiteral("金额")};
        // 90 rows on the shipped document template must run past one A4 page.
        for (int i = 1; i <= 90; ++i)
            d.rows << QVariantList{QStringLiteral("商品验收单"), i, QStringLiteral("复方甘草片%1").arg(i), i, 1.5 * i};
        const QString pdf = pdfOf(shippedTemplate(QStringLiteral("sample_document")), d, {}, QStringLiteral("d.pdf"));
        QVERIFY(!pdf.isEmpty());
        const int pages = PdfText::pageCount(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        // A4 in points, rounded: 595 × 842.
        QCOMPARE(PdfText::pageSize(pdf).toSize(), QSize(595, 842));

        // PdfText separates pages with form feeds; each page must carry the full column header.
        const QStringList pageTexts = PdfText::text(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        for (const QString &page : pageTexts)
            QVERIFY(page.simplified().contains(QStringLiteral("序号 编号 品名 规格 单位 批号 有效期 数量 单价 金额")));
        const QString text = PdfText::simplified(pdf);
        QVERIFY(text.contains(QStringLiteral("商品验收单")));
        // The trailing space keeps 复方甘草片1 from matching inside 复方甘草片10.
        QVERIFY(text.contains(QStringLiteral("复方甘草片1 ")));
        QVERIFY(text.contains(QStringLiteral("复方甘草片90 ")));
        // Worked: 数量 sums 1+…+90 = 4095, and 金额 is 1.5 × 4095 = 6142.50.
        QVERIFY2(text.contains(QStringLiteral("合计（90 行） 4095 6142.50")), qPrintable(text.right(300)));
    }

    // A shipped document with a price of six digits and fen, its amount and the document
    // numbers: every figure prints whole on one line, the lines' and the totals' alike; beside
    // them the column titles and the usual short texts (未见异常, an origin, a goods name) are
    // not stacked or parted.
    void figuresKeepOneLine_data()
    {
        QTest::addColumn<QString>("name");
        // field=value; the other fields get a short text. A word alone is a column title.
        QTest::addColumn<QStringList>("figures");
        // A line of stock: quantity, batch and expiry.
        const QStringList batch{QStringLiteral("F_qty=2"), QStringLiteral("f_enddate=2028-12-31"),
                                QStringLiteral("f_goodsproofno=B20261213")};
        // The figures reach six digits before the point, and the totals exceed them.
        QTest::newRow("receipt") << "retail_receipt"
                                 << QStringList{"F_proofno=LS0001234", "F_qty=2", "F_price=121893.27",
                                                "linemoney=243786.54", "F_money=243787.55", "F_gathermoney=243787.6"};
        QTest::newRow("sample receipt") << "sample_receipt"
                                        << QStringList{"单号=LS0001234", "数量=2", "单价=121893.27", "金额=243786.54",
                                                       "实收=243787.6"};
        QTest::newRow("sample document") << "sample_document"
                                         << QStringList{"单号=JH0001234", "批号=B20261213", "有效期=2028-12-31",
                                                        "数量=2", "单价=121893.27", "金额=243786.54"};
        QTest::newRow("reservation slip") << "lsyd"
                                          << QStringList{"F_proofno=yls0001234", "F_qty=2", "F_price=121893.27",
                                                         "linemoney=243786.54", "F_money=243787.55"};
        QTest::newRow("purchase plan") << "buyjhsp"
                                       << QStringList{"F_proofno=GJ0001234", "F_qty=2", "F_taxprice=121893.27",
                                                      "F_taxmoney=243786.54"};
        QTest::newRow("acceptance") << "buy"
                                    << batch + QStringList{"F_proofno=JH0001234", "F_taxprice=121893.27",
                                                           "F_taxmoney=243786.54"};
        // 规格 wraps between its words only: each figure with its unit stays on one line.
        QTest::newRow("acceptance, 规格") << "buy" << QStringList{"F_goodstyle=0.125g*24粒 6g*120丸×3 瓶/盒"};
        QTest::newRow("price correction, 规格") << "buybj" << QStringList{"F_goodstyle=2ml:50mg×10支/盒"};
        QTest::newRow("settlement, 规格") << "buypay" << QStringList{"F_goodstyle=0.125g*24粒 27mg×1"};
        QTest::newRow("purchase return") << "buyback"
                                         << batch + QStringList{"F_proofno=JT0001234", "F_taxprice=121893.27",
                                                                "F_taxmoney=243786.54"};
        // Negative figures are included, so a minus sign must stay on its figure's line.
        QTest::newRow("price correction")
            << "buybj"
            << QStringList{"F_proofno=JB0001234", "F_qty=2", "f_goodsproofno=B20261213", "F_bjqty=2",
                           "F_price=121893.27", "F_kcid=1234567", "F_taxprice=-1218.93", "F_taxmoney=-2437.86",
                           "line_F_remark=JH0001234"};
        QTest::newRow("settlement")
            << "buypay"
            << batch + QStringList{"F_proofno=JJ0001234", "F_price=121893.27", "F_actmoney=243786.54",
                                   "line_F_money=243786.5", "F_czmoney=-243786.54", "F_sourceproofno=JH0001234"};
        // Every title of the 13- and 14-column sheets on one line, the short texts whole.
        QTest::newRow("acceptance, titles and quality")
            << "buy"
            << batch
                   + QStringList{"F_proofno=JH0001234", "F_taxprice=121893.27", "F_taxmoney=243786.54",
                                 "F_goodsname=复方氨酚烷胺片", "F_goodsarea=通化", "f_clast=未见异常", "f_dlast=合格",
                                 "序号", "编号", "商品名称", "规格", "产地", "单位", "库区", "生产批号", "有效期至",
                                 "数量", "单价", "金额", "质量状况", "验收结论"};
        QTest::newRow("price correction, titles")
            << "buybj"
            << QStringList{"F_proofno=JB0001234", "F_qty=2", "f_goodsproofno=B20261213", "F_bjqty=2",
                           "F_price=121893.27", "F_kcid=1234567", "F_taxprice=-1218.93", "F_taxmoney=-2437.86",
                           "line_F_remark=JH0001234", "F_goodsarea=通化", "序号", "库存id", "进货数量", "调价数量",
                           "调整差价", "调整金额", "验收单号"};
        QTest::newRow("settlement, names and titles")
            << "buypay"
            << batch
                   + QStringList{"F_proofno=JJ0001234", "F_price=121893.27", "F_actmoney=243786.54",
                                 "line_F_money=243786.5", "F_czmoney=-243786.54", "F_sourceproofno=JH0001234",
                                 "F_goodstyle=0.25g*24粒", "F_goodsname=阿莫西林胶囊", "F_goodsarea=石家庄", "序号",
                                 "商品名称", "产地", "单位", "生产批号", "有效期至", "应付金额", "结算金额", "冲账金额"};
        QTest::newRow("purchase return, 入库日期 and titles")
            << "buyback"
            << batch
                   + QStringList{"F_proofno=JT0001234", "F_taxprice=121893.27", "F_taxmoney=243786.54",
                                 "f_clast=2026-12-06", "F_goodsname=阿莫西林胶囊", "F_goodsarea=通化", "序号", "库区",
                                 "入库日期"};
        QTest::newRow("stocktaking") << "storechk"
                                     << QStringList{"F_proofno=PD0001234", "f_enddate=2028-12-31",
                                                    "f_goodsproofno=B20261213", "F_acntqty=3", "F_realqty=5",
                                                    "F_price=121893.27", "line_F_money=243786.54", "F_money=243787.55"};
        QTest::newRow("transfer") << "storemov"
                                  << batch + QStringList{"F_proofno=DB0001234", "F_price=121893.27",
                                                         "line_F_money=243786.54"};
        QTest::newRow("retail price adjustment")
            << "goodsprice"
            << QStringList{"F_proofno=TJ0001234", "F_qty=12345", "F_oldsp2=121893.27", "F_oldhyj=121890.5",
                           "F_saleprice2=131893.27", "f_hyj=131890.5"};
    }
    void figuresKeepOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, figures);
        const QString tpl = shippedTemplate(name);
        QVERIFY(!tpl.isEmpty());
        QMap<QString, QString> values;
        QStringList titles;
        // An entry with '=' sets a field's value; one without is a column title that must appear
        // in the text.
        for (const QString &f : figures) {
            if (f.contains(u'='))
                values.insert(f.section(u'=', 0, 0), f.section(u'=', 1));
            else
                titles << f;
        }
        // Every field the template names, the figures as given and a second line of small ones,
        // so the totals differ from the first line's figures.
        ReportData d;
        // The pattern skips a section marker and spaces and stops at '.', so dotted tags such as
        // sum2.F_money add no column, and '>' partials add none.
        const QRegularExpression tag(QStringLiteral("\\{\\{[#^/]?\\s*([^{}\\s#^/>.]+)\\s*\\}\\}"));
        for (auto it = tag.globalMatch(tpl); it.hasNext();) {
            const QString field = it.next().captured(1);
            // rows and rowcount are not columns, and pjms and dybj come from the marks.
            if (!d.columns.contains(field) && field != u"rows" && field != u"rowcount" && field != u"pjms"
                && field != u"dybj")
                d.columns << field;
        }
        QVariantList first, second;
        for (const QString &c : std::as_const(d.columns)) {
            // A field without a given value prints the short text 甲.
            const QString v = values.value(c, QStringLiteral("甲"));
            double number = 0;
            // Only given values that NumberText parses become numbers. In those columns the second
            // row holds 1.01; other columns repeat the first row's text.
            const bool figure = values.contains(c) && NumberText::parse(v, &number);
            first << (figure ? QVariant(number) : QVariant(v));
            second << (figure ? QVariant(1.01) : QVariant(v));
        }
        d.rows << first << second;
        QStringList expected = titles;
        for (const QString &c : std::as_const(d.columns)) {
            if (!values.contains(c))
                continue;
            // Values are split at spaces, so a 规格 may wrap between its words, but each word must
            // appear whole.
            expected << values.value(c).split(u' ');
            double number = 0;
            // Where the template sums the field with sum2, the two-decimal total of value + 1.01
            // is expected too: 121893.27 + 1.01 gives 121894.28.
            if (NumberText::parse(values.value(c), &number) && tpl.contains(QStringLiteral("{{sum2.") + c + QStringLiteral("}}")))
                expected << NumberText::formatted(number + 1.01, QStringLiteral("0.00"));
        }
        // Fails when a given field is not named by the template, so every listed figure is known
        // to be printed.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QVERIFY2(d.columns.contains(it.key()), qPrintable(it.key() + QStringLiteral(" is not printed")));
        const QString pdf = pdfOf(tpl, d, ReportMarks{QStringLiteral("补"), QStringLiteral("*")}, name + QStringLiteral(".pdf"));
        QVERIFY(!pdf.isEmpty());
        // A figure parted over two lines would not be found as one string in this text.
        const QString text = PdfText::text(pdf);
        for (const QString &figure : std::as_const(expected))
            QVERIFY2(text.contains(figure), qPrintable(figure + QStringLiteral(" broken in\n") + text));
    }

    // A long report is laid out a slice of rows at a time: every row once, in order, the
    // table's header on every page, the totals after the last row.
    void longReportsPrintEveryRowOnceInOrder_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("remarks");
        QTest::addColumn<QString>("end");
        // Worked: 1500 rows with 数量 1, 成本 2.5, 金额 3.5 and 毛利 1 give 1500 种, 1500, 3750.00, 5250.00
        // and 1500.00.
        QTest::newRow("report, one table row per row")
            << shippedTemplate(QStringLiteral("sample_report")) << "编号 品名 规格 单位 数量 成本 金额 毛利" << false
            << "合计：1500 种 1500 3750.00 5250.00 1500.00";
        // Two table rows per report row; a pair never parts across pages.
        QTest::newRow("two table rows per row")
            << QStringLiteral("<html><head><meta name=\"page-size\" content=\"A5\"></head>"
                              "<body style=\"font-family: 'WenQuanYi Zen Hei'; font-size: 9pt;\"><p>{{报表名称}}</p>"
                              "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
                              "<thead><tr><th>编号</th><th>品名</th></tr></thead>\n{{#rows}}\n"
                              "<tr><td>{{编号}}</td><td>{{品名}}</td></tr><tr><td colspan=\"2\">备注{{编号}}</td></tr>\n"
                              "{{/rows}}\n</table><p>共{{rowcount}}行</p></body></html>")
            << "编号 品名" << true << "共1500行";
        // A table inside other elements is not cut; it still prints whole.
        QTest::newRow("table inside a block")
            << QStringLiteral("<html><body><div style=\"font-size: 9pt;\"><p>{{报表名称}}</p><table border=\"1\">"
                              "<thead><tr><th>编号</th><th>品名</th></tr></thead>"
                              "{{#rows}}<tr><td>{{编号}}</td><td>{{品名}}</td></tr>{{/rows}}</table>"
                              "<p>共{{rowcount}}行</p></div></body></html>")
            << "编号 品名" << false << "共1500行";
    }
    void longReportsPrintEveryRowOnceInOrder()
    {
        QFETCH(QString, tpl);
        QFETCH(QString, header);
        QFETCH(bool, remarks);
        QFETCH(QString, end);
        QVERIFY(!tpl.isEmpty());
        // 1500 rows make more than 20 pages.
        const int rows = 1500;
        const QString pdf = pdfOf(tpl, numberedGoods(rows), {}, QStringLiteral("long.pdf"));
        QVERIFY(!pdf.isEmpty());
        // Writing the PDF leaves no progress dialog behind.
        QVERIFY(!progressDialog());
        const QStringList pages = PdfText::text(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
        QVERIFY2(pages.size() > 20, qPrintable(QString::number(pages.size())));
        QVERIFY(pages.first().contains(QStringLiteral("商品销售汇总")));
        QStringList seen;
        // Matching an optional 备注 before the code lets one scan record both table rows of a pair,
        // in the order they print.
        static const QRegularExpression code(QStringLiteral("(备注)?G\\d{5}"));
        for (const QString &page : pages) {
            // Every page, not only the first, must carry the table's header.
            QVERIFY2(page.simplified().contains(header), qPrintable(page.left(300)));
            for (auto it = code.globalMatch(page); it.hasNext();)
                seen << it.next().captured();
        }
        QStringList expected;
        for (int i = 1; i <= rows; ++i) {
            expected << QStringLiteral("G%1").arg(i, 5, 10, QChar('0'));
            if (remarks)
                expected << QStringLiteral("备注G%1").arg(i, 5, 10, QChar('0'));
        }
        // Exact list equality shows that each row printed once, none lost or doubled, and in
        // order.
        QCOMPARE(seen, expected);
        QVERIFY2(pages.last().simplified().contains(end), qPrintable(pages.last().simplified().right(200)));
    }

    // Rows of plain values are rendered once and copied with each row's values: the same text
    // as the template engine gives row by row, for every shipped template and for sections
    // that are not plain (a condition on a row's value, an unescaped value).
    void stampedRowsReadAsRenderedRows_data()
    {
        QTest::addColumn<QString>("tpl");
        const QDir dir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report")));
        const QStringList files = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        // More than 20 shipped templates must be found, so a missing or empty report folder fails
        // the test.
        QVERIFY(files.size() > 20);
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << shippedTemplate(QFileInfo(file).completeBaseName());
        QTest::newRow("condition on a value") << "<p>{{名称}}</p>{{#rows}}<tr>{{#数量}}<td>{{数量}}</td>{{/数量}}"
                                                 "{{^数量}}<td>无</td>{{/数量}}</tr>{{/rows}}<p>{{rowcount}}</p>";
        // Triple braces print unescaped beside the escaped double-brace form.
        QTest::newRow("unescaped value") << "{{#rows}}<tr><td>{{{名称}}}</td><td>{{名称}}</td></tr>\n{{/rows}}";
        // Inside the rows section: a head value, the mark value RQ1, a sum and rowcount.
        QTest::newRow("head values and marks in rows")
            << "<table>\n  {{#rows}}\n<tr><td>{{名称}}</td><td>{{RQ1}}</td><td>{{sum.数量}}</td><td>{{rowcount}}</td></tr>\n"
               "  {{/rows}}\n</table>{{名称}}";
    }
    void stampedRowsReadAsRenderedRows()
    {
        QFETCH(QString, tpl);
        QVERIFY(!tpl.isEmpty());
        // Every field the template names, in the order met: text with characters to escape,
        // empty values, figures.
        ReportData d;
        // This pattern also matches {{{name}}} and {{&name}}, the unescaped forms.
        const QRegularExpression tag(QStringLiteral("\\{\\{[#^/{&]?\\s*([^{}\\s#^/>.&]+)\\s*\\}?\\}\\}"));
        for (auto it = tag.globalMatch(tpl); it.hasNext();) {
            const QString field = it.next().captured(1);
            // RQ1 is left out so that it is read from the marks' named values.
            if (!d.columns.contains(field) && field != u"rows" && field != u"rowcount" && field != u"RQ1")
                d.columns << field;
        }
        for (int r = 0; r < 7; ++r) {
            QVariantList row;
            for (int c = 0; c < d.columns.size(); ++c) {
                // (r + c) % 4 cycles the cells through text needing escapes, null, the figure 1.5
                // × r and plain text, so across seven rows every column holds every kind. Row 2,
                // column 1 gives 3, so 第2行.
                switch ((r + c) % 4) {
                case 0: row << QStringLiteral("A&B <i>%1</i> \"q\" 'y'").arg(r); break;
                case 1: row << QVariant(); break;
                case 2: row << 1.5 * r; break;
                default: row << QStringLiteral("第%1行").arg(r);
                }
            }
            d.rows << row;
        }
        // The third member adds RQ1 as a named value beside the two marks.
        const ReportMarks marks{QStringLiteral("补"), QStringLiteral("*"), {{QStringLiteral("RQ1"), QStringLiteral("2025-01-01")}}};
        RenderedReport stamped, plain;
        QString error;
        QVERIFY2(ReportTemplate::render(tpl, d, marks, &stamped, &error), qPrintable(error));
        // Stamping is switched back on before the check, since a failed QVERIFY2 returns at once
        // and would leave it off for later tests.
        ReportTemplate::setRowStamping(false);
        const bool ok = ReportTemplate::render(tpl, d, marks, &plain, &error);
        ReportTemplate::setRowStamping(true);
        QVERIFY2(ok, qPrintable(error));
        // The whole HTML, the per-row texts and the head must all match.
        QCOMPARE(stamped.html(), plain.html());
        QCOMPARE(stamped.rows, plain.rows);
        QCOMPARE(stamped.head, plain.head);
    }

    // The printer takes the template's paper as a paper the page set-up knows, so that
    // confirming the page set-up as it stands keeps it; an odd size stays as it is.
    void thePageSetupKnowsTheTemplatesPaper_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSizeF>("mm");
        QTest::newRow("A4") << "A4" << int(QPageSize::A4) << int(QPageLayout::Portrait) << QSizeF(210, 297);
        QTest::newRow("A4 landscape") << "A4 landscape" << int(QPageSize::A4) << int(QPageLayout::Landscape)
                                      << QSizeF(297, 210);
        // 148 × 210 mm is A5's size, so the printer gets the A5 id rather than a custom size.
        QTest::newRow("A5 by its size") << "148mm 210mm" << int(QPageSize::A5) << int(QPageLayout::Portrait)
                                        << QSizeF(148, 210);
        // 100 × 150 mm matches no standard paper and stays Custom.
        QTest::newRow("an odd size") << "100mm 150mm" << int(QPageSize::Custom) << int(QPageLayout::Portrait)
                                     << QSizeF(100, 150);
    }
    void thePageSetupKnowsTheTemplatesPaper()
    {
        QFETCH(QString, size);
        QFETCH(int, paper);
        QFETCH(int, orientation);
        QFETCH(QSizeF, mm);
        ReportDocument doc;
        QString error;
        QVERIFY2(ReportDocument::build(QStringLiteral("<html><head><meta name=\"page-size\" content=\"%1\"></head>"
                                                      "<body>{{#rows}}{{名称}}{{/rows}}</body></html>")
                                           .arg(size),
                                       saleLines(), {}, &doc, &error),
                 qPrintable(error));
        QPrinter printer(QPrinter::HighResolution);
        // applyPageLayout sets the printer's layout from the template's page; the paper id,
        // orientation and full size in millimetres are read back.
        doc.applyPageLayout(&printer);
        const QPageLayout layout = printer.pageLayout();
        QCOMPARE(int(layout.pageSize().id()), paper);
        QCOMPARE(int(layout.orientation()), orientation);
        // fullRect includes the margins, so it is the whole paper, compared within half a
        // millimetre.
        const QSizeF full = layout.fullRect(QPageLayout::Millimeter).size();
        QVERIFY2(qAbs(full.width() - mm.width()) < 0.5 && qAbs(full.height() - mm.height()) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(full.width()).arg(full.height())));
    }

    // A long rows table is drawn without a text document: its pages break where the text
    // document breaks a short report's pages, what follows the rows (totals in the table, a
    // line under it) comes last, and its cells read as the values were given.
    void longTablesPrintAsShortOnes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("end");
        // 1000 rows with 数量 1 total 1000.
        QTest::newRow("report") << "sample_report" << "合计：1000 种 1000";
        QTest::newRow("document, totals in the table") << "buy" << "合计（1000 行） 1000";
    }
    void longTablesPrintAsShortOnes()
    {
        QFETCH(QString, name);
        QFETCH(QString, end);
        const QString tpl = shippedTemplate(name);
        QVERIFY(!tpl.isEmpty());
        // The sample report's own columns, or every field a document names: a code, names
        // of which every seventh wraps, figures of 1. Names of one length, so that the short
        // report's columns come out as wide as the long one's.
        auto rowsOf = [&](int count) {
            if (name == u"sample_report")
                return numberedGoods(count);
            ReportData d;
            const QRegularExpression tag(QStringLiteral("\\{\\{[#^/]?\\s*([^{}\\s#^/>.]+)\\s*\\}\\}"));
            for (auto it = tag.globalMatch(tpl); it.hasNext();) {
                const QString field = it.next().captured(1);
                if (!d.columns.contains(field) && field != u"rows" && field != u"rowcount")
                    d.columns << field;
            }
            const ReportData goods = numberedGoods(count);
            // i % 7 == 6 with i counting from 0 wraps rows 7, 14 and so on, as numberedGoods does
            // with i % 7 == 0 counting from 1.
            for (int i = 0; i < count; ++i) {
                QVariantList row;
                for (const QString &c : std::as_const(d.columns)) {
                    // F_spid takes the G code from numberedGoods, the only thing the page scan
                    // looks for.
                    if (c == u"F_spid")
                        row << goods.rows.at(i).at(1);
                    else if (c == u"F_goodsname")
                        row << (i % 7 == 6 ? QStringLiteral("复方甘草口服溶液（大包装）")
                                           : QStringLiteral("阿莫西林胶囊"));
                    else if (c == u"F_qty" || c == u"F_taxmoney" || c == u"F_taxprice")
                        row << 1;
                    else
                        row << QStringLiteral("甲");
                }
                d.rows << row;
            }
            return d;
        };
        auto pagesOf = [&](const ReportData &d, const QString &file) {
            return PdfText::text(pdfOf(tpl, d, {}, file)).split(QChar('\f'), Qt::SkipEmptyParts);
        };
        static const QRegularExpression code(QStringLiteral("G\\d{5}"));
        auto codesOn = [](const QString &page) {
            QStringList codes;
            for (auto it = code.globalMatch(page); it.hasNext();)
                codes << it.next().captured();
            return codes;
        };
        // 200 rows give at least three pages. Every short page except the last, which also holds
        // the totals, must carry the same codes as the same page of the long PDF.
        const QStringList shortPages = pagesOf(rowsOf(200), QStringLiteral("short.pdf"));
        const QStringList longPages = pagesOf(rowsOf(1000), QStringLiteral("long.pdf"));
        QVERIFY(shortPages.size() >= 3);
        for (int p = 0; p + 1 < shortPages.size(); ++p)
            QCOMPARE(codesOn(longPages.at(p)), codesOn(shortPages.at(p)));
        QStringList all;
        for (const QString &page : longPages)
            all << codesOn(page);
        // All 1000 codes appear across the pages, the last is G01000, and the totals end the last
        // page.
        QCOMPARE(all.size(), 1000);
        QCOMPARE(all.last(), QStringLiteral("G01000"));
        QVERIFY2(longPages.last().simplified().contains(end), qPrintable(longPages.last().simplified().right(200)));

        ReportData odd = rowsOf(300);
        const QString marked = QStringLiteral("A&B <i>x</i> \"q\" 'y' 50%");
        // The name column is F_goodsname in buy and 品名 in the sample report.
        const int nameColumn = int(odd.columns.indexOf(name == u"buy" ? QStringLiteral("F_goodsname") : QStringLiteral("品名")));
        // Indices 150 to 152 are rows G00151 to G00153: text with HTML characters and a percent
        // sign, an empty name, and a name with runs of spaces.
        odd.rows[150][nameColumn] = marked;
        odd.rows[151][nameColumn] = QString();
        odd.rows[152][nameColumn] = QStringLiteral("  两个   空格  ");
        // A narrow column wraps the marked text, and the text layer reads a page line by line:
        // each word is looked for.
        QString text = PdfText::text(pdfOf(tpl, odd, {}, QStringLiteral("odd.pdf")));
        // All whitespace is removed, so wrapping does not split words, and the spaced name reads
        // as 两个空格.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString &word : marked.split(u' '))
            QVERIFY2(text.contains(word), qPrintable(word + u' ' + text.mid(text.indexOf(QStringLiteral("G00151")), 200)));
        QVERIFY(text.contains(QStringLiteral("两个空格")));
        // G00152 being present shows that the row with the empty name still prints.
        QVERIFY(text.contains(QStringLiteral("G00152")));
    }

    // 取消 in the progress dialog: no file, no message, nothing left on screen.
    void cancellingALongReportLeavesNoFile()
    {
        ReportDocument doc;
        QString error;
        // 3000 rows are enough for writing to show progress before it ends.
        QVERIFY(ReportDocument::build(shippedTemplate(QStringLiteral("sample_report")), numberedGoods(3000), {}, &doc,
                                      &error));
        bool sawProgress = false;
        QTimer answer;
        // The handler waits for a progress value above 0, records whether the dialog is visible,
        // then cancels.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QProgressDialog *d = progressDialog();
            if (d && d->value() > 0) {
                sawProgress = d->isVisible();
                d->cancel();
            }
        });
        // An interval of 0 fires at each pass of the event loop, which only happens while writePdf
        // lets events run.
        answer.start(0);
        const QString path = mDir.filePath(QStringLiteral("cancelled.pdf"));
        // Preset, so that an empty error after the call shows that cancelling reports no message.
        error = QStringLiteral("unset");
        QVERIFY(!ReportOutput::writePdf(doc, path, &error));
        answer.stop();
        QVERIFY(sawProgress);
        QCOMPARE(error, QString());
        // No file is left at the path, and no dialog stays open.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!progressDialog());
    }

    // Filling a long report runs beside the event loop behind the progress dialog: the same
    // document as build() gives, or nothing and no message when cancelled.
    void fillingALongReportKeepsTheProgramAlive()
    {
        const QString tpl = shippedTemplate(QStringLiteral("sample_report"));
        // 20000 rows, enough for fill to show its dialog.
        const ReportData data = numberedGoods(20000);
        ReportDocument built;
        QString error;
        // build gives the reference HTML that fill must match.
        QVERIFY(ReportDocument::build(tpl, data, {}, &built, &error));

        int ticks = 0;
        bool sawProgress = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            if (QProgressDialog *d = progressDialog())
                sawProgress = sawProgress || d->isVisible();
        });
        tick.start(0);
        ReportDocument filled;
        QVERIFY(ReportDocument::fill(tpl, data, {}, &filled, &error, nullptr));
        QVERIFY(sawProgress);
        // More than one tick shows that the event loop turned while fill ran.
        QVERIFY(ticks > 1);
        QCOMPARE(filled.rowCount(), 20000);
        QCOMPARE(filled.html(), built.html());
        QVERIFY(!progressDialog());

        // The counting handler is dropped, so the second run only cancels.
        QObject::disconnect(&tick, nullptr, nullptr, nullptr);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (QProgressDialog *d = progressDialog(); d && d->isVisible())
                d->cancel();
        });
        error = QStringLiteral("unset");
        ReportDocument cancelled;
        // A cancelled fill returns false, leaves the error empty and leaves the document without
        // rows.
        QVERIFY(!ReportDocument::fill(tpl, data, {}, &cancelled, &error, nullptr));
        QCOMPARE(error, QString());
        QCOMPARE(cancelled.rowCount(), 0);
        QVERIFY(!progressDialog());
    }

    void templatesWithoutMarksPrintTheSameWhateverTheMarks_data()
    {
        // The shipped templates listed here contain no mark tags, so the marks must not change
        // their text or page size.
        QTest::addColumn<QString>("name");
        QTest::newRow("document") << "sample_document";
        QTest::newRow("report") << "sample_report";
    }
    void templatesWithoutMarksPrintTheSameWhateverTheMarks()
    {
        QFETCH(QString, name);
        const QString tpl = shippedTemplate(name);
        QVERIFY(!tpl.isEmpty());
        const QString a = pdfOf(tpl, saleLines(), ReportMarks{}, QStringLiteral("a.pdf"));
        const QString b = pdfOf(tpl, saleLines(), ReportMarks{QStringLiteral("补"), QStringLiteral("*")}, QStringLiteral("b.pdf"));
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // The text must be non-empty, so the comparison is not between two empty extractions.
        QVERIFY(!PdfText::text(a).isEmpty());
        QCOMPARE(PdfText::text(b), PdfText::text(a));
        QCOMPARE(PdfText::pageSize(b), PdfText::pageSize(a));
    }
};

#include "reporttemplate_test.moc"
PHARMA_TEST(ReportTemplateTest, Plain)
