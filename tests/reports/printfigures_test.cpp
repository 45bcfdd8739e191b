#include "pdftext.h"
#include "salesfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/core/reportfiles.h"
#include "app/dataset.h"
#include "app/pdy.h"
#include "document/acceptance.h"
#include "document/documentstore.h"
#include "document/goodspairs.h"
#include "document/pricecorrection.h"
#include "document/priceadjustmentsheet.h"
#include "document/purchaseplan.h"
#include "document/purchasequeries.h"
#include "document/purchasereturn.h"
#include "document/qualitysheets.h"
#include "document/settlement.h"
#include "document/stocktaking.h"
#include "document/transfer.h"
#include "platform/core/apppaths.h"
#include "platform/core/reportdata.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/pgys.h"
#include "reports/core/gsprecords.h"
#include "reports/core/purchasereports.h"
#include "reports/core/purchasesalesstock.h"
#include "reports/core/retailsalesqueries.h"
#include "reports/pcfxs.h"
#include "reports/pcljl.h"
#include "reports/pgjjl.h"
#include "reports/pjhbb.h"
#include "reports/pjkgjjl.h"
#include "reports/psky.h"
#include "reports/psp.h"
#include "reports/pspjxc.h"
#include "reports/pyhjl.h"
#include "reports/pysjl.h"
#include "retail/core/receiptdata.h"
#include "retail/core/reservation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

#include <functional>
#include <memory>

using salesfixture::child;

namespace {

// The sales reports' shop (salesfixture.h) with the purchases and the good-supply-practice
// records of March 2025 beside its tickets:
//   A 阿莫西林胶囊 a prescription drug, B 布洛芬 an imported drug (registration H2001), C 板蓝根 a
//   domestic drug;
//   JH1 2025-03-04 from 广州医药 (1), audited by 王验收: A 10 x 6 = 60, A 1 x 9.63 = 9.63 (its retail
//   amount 10 less 9.63 leaves a binary tail in a double), B 2 x 3 = 6;
//   JT1 2025-03-05 a return to 广州医药: A 2 x 6 = 12;
//   JP1 2025-03-06 a purchase plan of 李采购: A 4 x 6 = 24;
//   YH1 2025-03-07 maintenance by 刘养护: C 10, 质量正常;
//   a split of A on 2025-03-08 by 钱拆零;
//   tickets T1 and T3 sell A on prescriptions CF-1 (患者王一) and CF-3 (患者张三).
void makeShop()
{
    using salesfixture::exec;
    salesfixture::make();
    exec(QStringLiteral("UPDATE goods SET splx = '药品', F_produceowner = '白云山', f_fileno = '国药准字H1',"
                        " F_drugform = '胶囊', f_trademark = '白云'"));
    exec(QStringLiteral("UPDATE goods SET f_dtc = 1 WHERE F_spid = 1"));
    exec(QStringLiteral("UPDATE goods SET f_registerno = 'H2001' WHERE F_spid = 2"));
    exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, F_staff, F_operator, F_allmoney, f_proofflag,"
                        " f_checkflag, f_checkman) VALUES"
                        " ('JH1', 1, '2025-03-04', '张三', 'maker', 75.63, 1, 1, '王验收'),"
                        " ('JT1', 1, '2025-03-05', '张三', 'maker', 12, -1, 1, '王验收')"));
    exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid,"
                        " f_goodsproofno, f_enddate, f_clast, f_dlast) VALUES"
                        " ('JH1', 1, 1, 10, 6, 60, 1, 'P1', '2027-01-01', '合格', '准予入库'),"
                        " ('JH1', 2, 1, 1, 9.63, 9.63, 1, 'P1', '2027-01-01', '合格', '准予入库'),"
                        " ('JH1', 3, 2, 2, 3, 6, 2, 'P2', '2027-02-01', '合格', '准予入库'),"
                        " ('JT1', 1, 1, 2, 6, 12, 1, 'P1', '2027-01-01', '', '')"));
    exec(QStringLiteral("INSERT INTO buyjhsps (F_proofno, f_ksid, F_date, F_operator, f_checkflag, F_SPMan) VALUES"
                        " ('JP1', 1, '2025-03-06', 'maker', 1, '李采购')"));
    exec(QStringLiteral("INSERT INTO buyjhspm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney) VALUES"
                        " ('JP1', 1, 1, 4, 6, 24)"));
    exec(QStringLiteral("INSERT INTO yhds (F_proofno, F_date, F_operator) VALUES ('YH1', '2025-03-07', '刘养护')"));
    exec(QStringLiteral("INSERT INTO yhdm (f_proofno, F_index, F_spid, F_qty, F_ksid, f_goodsproofno, f_enddate, F_zlzk,"
                        " F_clyj) VALUES ('YH1', 1, 3, 10, 1, 'P3', '2027-03-01', '质量正常', '继续销售')"));
    exec(QStringLiteral("INSERT INTO storeacnt (f_proofno, F_spid, F_qty, F_ksid, F_kcid, F_iostyle, F_date,"
                        " f_goodsproofno, f_enddate, F_remark, clr) VALUES"
                        " ('CL1', 1, 1, 1, 1, '主拆零', '2025-03-08', 'P1', '2027-01-01', '拆零销售', '钱拆零')"));
    exec(QStringLiteral("UPDATE lsproofs SET F_cfh = 'CF-1', F_hzxm = '患者王一', F_ys = '赵医生', F_cfly = '本院',"
                        " F_cfsh = '孙审方' WHERE F_proofno = 'T1'"));
    exec(QStringLiteral("UPDATE lsproofs SET F_cfh = 'CF-3', F_hzxm = '患者张三', F_ys = '赵医生', F_cfly = '本院',"
                        " F_cfsh = '孙审方' WHERE F_proofno = 'T3'"));
}

// The shipped templates, where the program finds them beside its executable.
bool copyTemplates()
{
    const QDir from(QStringLiteral(PHARMA_SOURCE_DIR "/report"));
    const QString to = AppPaths::folder(QStringLiteral("report"));
    QDir().mkpath(to);
    for (const QString &f : from.entryList({QStringLiteral("*.html")}, QDir::Files))
        if (!QFile::exists(QDir(to).filePath(f)) && !QFile::copy(from.filePath(f), QDir(to).filePath(f)))
            return false;
    return true;
}

QString shippedTemplate(const QString &name)
{
    QFile f(QStringLiteral(PHARMA_SOURCE_DIR "/report/%1.html").arg(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a template reads from its data: every tag but the report's own names, a sum's column
// for sum./sum2./count., in lower case (tags are matched without regard to letter case).
QStringList templateKeys(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral(R"(\{\{\{?\s*([#^/&]?)\s*([^}]*?)\s*\}?\}\})"));
    static const QStringList own{"rows", "pjms", "dybj", "rowcount"};
    QStringList keys;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString name = m.captured(2).toLower();
        if (m.captured(1) == u"/" || name.startsWith(u'!') || name.startsWith(u'>') || own.contains(name))
            continue;
        for (const char *sum : {"sum.", "sum2.", "count."})
            if (name.startsWith(QLatin1String(sum)))
                name = name.mid(int(qstrlen(sum)));
        if (!keys.contains(name))
            keys << name;
    }
    return keys;
}

// The keys of template `name` that the data (with the window's named values) does not hold.
QStringList unfilledKeys(const QString &name, const ReportData &data, const QStringList &variables = {})
{
    QSet<QString> held;
    for (const QStringList *names : {&data.columns, &data.titles, &variables})
        for (const QString &n : *names)
            held.insert(n.trimmed().toLower());
    QStringList missing;
    for (const QString &k : templateKeys(shippedTemplate(name)))
        if (!held.contains(k))
            missing << k;
    return missing;
}

QStringList pdfFiles()
{
    return QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
}

// What "打印" of a window puts on paper: the print module it opens (beside the window or modal)
// prints its first template on "打印机", which without a printer is a PDF in print/; the text
// of that PDF, and the data the window handed over in *handed.
QString printed(QPushButton *print, ReportData *handed, QString *templateName)
{
    const QStringList before = pdfFiles();
    const auto confirm = [&](Tfmdy *module) {
        *handed = module->reportData();
        *templateName = module->findChild<QComboBox *>(QStringLiteral("RzComboBox1"))->currentText();
        module->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
    };
    {
        Modal::ScopedHook hook([&](QDialog *d) {
            if (auto *module = qobject_cast<Tfmdy *>(d)) {
                d->show();
                confirm(module);
            }
            return int(QDialog::Accepted);
        });
        print->click();
        if (fmdy && fmdy->isVisible())
            confirm(fmdy);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList made = pdfFiles();
    for (const QString &f : before)
        made.removeAll(f);
    if (made.size() != 1)
        return QStringLiteral("(%1 PDF files made)").arg(made.size());
    return PdfText::simplified(QDir(AppPaths::folder(QStringLiteral("print"))).filePath(made.first()));
}

// What "打印" of a window that previews its own template shows: the preview's text.
QString previewed(QPushButton *print)
{
    QString html;
    Modal::ScopedHook hook([&](QDialog *d) {
        html = d->property("reportHtml").toString();
        return int(QDialog::Rejected);
    });
    print->click();
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

void setMarch(QWidget *w, const char *from, const char *to)
{
    child<QDateEdit>(w, from)->setDate(QDate(2025, 3, 1));
    child<QDateEdit>(w, to)->setDate(QDate(2025, 3, 31));
}

// One printing window: made, queried for March and printed. A base form's query is rzbitbtn1
// and its 打印 RzBitBtn2.
struct Window {
    std::unique_ptr<QWidget> widget;
    QPushButton *print = nullptr;
};

template <typename W>
Window baseForm()
{
    Window w{std::make_unique<W>(), nullptr};
    w.widget->show();
    setMarch(w.widget.get(), "RzDateTimePicker1", "RzDateTimePicker2");
    child<QPushButton>(w.widget.get(), "rzbitbtn1")->click();
    w.print = child<QPushButton>(w.widget.get(), "RzBitBtn2");
    return w;
}

Window supplierReport()
{
    Window w{std::make_unique<Tfmjhbb>(), nullptr};
    w.widget->show();
    setMarch(w.widget.get(), "DateTimePicker1", "DateTimePicker2");
    child<QLineEdit>(w.widget.get(), "RzEdit1")->setText(QStringLiteral("1"));
    child<QPushButton>(w.widget.get(), "RzBitBtn1")->click();
    w.print = child<QPushButton>(w.widget.get(), "RzBitBtn2");
    return w;
}

// The retail sales reports: 查询 BitBtn1, 打印 BitBtn2; `box` shows and ticks the hidden 选择
// (the cashier takings show only then).
template <typename W>
Window salesReport(bool box)
{
    Window w{std::make_unique<W>(), nullptr};
    w.widget->show();
    setMarch(w.widget.get(), "DateTimePicker1", "DateTimePicker2");
    if (box) {
        QTest::mouseDClick(w.widget.get(), Qt::LeftButton, {}, QPoint(2, 2));
        child<QCheckBox>(w.widget.get(), "CheckBox1")->setChecked(true);
    }
    child<QPushButton>(w.widget.get(), "BitBtn1")->click();
    w.print = child<QPushButton>(w.widget.get(), "BitBtn2");
    return w;
}

struct PrintPath {
    std::function<Window()> open;
    bool throughModule = true; // else the window previews its own template
};

const QHash<QString, PrintPath> &paths()
{
    static const QHash<QString, PrintPath> all{
        {QStringLiteral("商品进销存"), {baseForm<Tfmspjxc>}},
        {QStringLiteral("处方销售登记"), {baseForm<Tfmcfxs>}},
        {QStringLiteral("验收记录"), {baseForm<Tfmysjl>}},
        {QStringLiteral("进口药品购进记录"), {baseForm<Tfmjkgjjl>}},
        {QStringLiteral("药品购进记录"), {baseForm<Tfmgjjl>}},
        {QStringLiteral("药品养护记录"), {baseForm<Tfmyhjl>}},
        {QStringLiteral("药品拆零记录"), {baseForm<Tfmcljl>}},
        {QStringLiteral("进货报表"), {supplierReport}},
        {QStringLiteral("收银员收款"), {[] { return salesReport<Tfmsky>(true); }}},
        {QStringLiteral("商品销售汇总"), {[] { return salesReport<Tfmsp>(false); }, false}},
    };
    return all;
}

// What a statement hands over, read as the windows read theirs: its columns (rows or none).
ReportData statementData(const PickQuery &q)
{
    DataSet ds;
    if (!ds.open(q.text, q.values))
        qWarning() << ds.lastError() << q.text;
    return ds.printRows(nullptr).value_or(ReportData());
}

// One way data reaches templates: the templates registered under a report key (or one template
// a window previews by name), the data that way hands over and the window's named values.
struct Filling {
    QString source;
    QString reportKey;
    QString templateName;
    std::function<ReportData()> data;
    QStringList variables = {};
};

QList<Filling> fillings()
{
    const QString a = QStringLiteral("2025-03-01"), b = QStringLiteral("2025-03-31");
    QList<Filling> all;
    // Documents print their sheet through the document form, the purchase ones also from their
    // query window.
    const DocumentKind *kinds[] = {&Acceptance::kind(),           &PurchaseReturn::kind(),
                                   &PriceCorrection::kind(),      &PurchasePlan::kind(),
                                   &SettlementByAmount::kind(),   &ConsignmentSettlement::kind(),
                                   &Stocktaking::kind(),          &Transfer::kind(),
                                   &PriceAdjustmentSheet::kind(), &GoodsPairs::kind(),
                                   &QualitySheets::nearExpiryKind(), &QualitySheets::maintenanceKind(),
                                   &QualitySheets::displayCheckKind()};
    for (const DocumentKind *k : kinds)
        if (!k->reportKey.isEmpty())
            all << Filling{QStringLiteral("document ") + k->reportKey, k->reportKey, {}, [k] {
                ReportData d;
                DocumentStore(*k).reportData(QStringLiteral("X1"), &d);
                return d;
            }};
    using PurchaseQueries::Kind;
    for (const Kind k : {Kind::Plans, Kind::Acceptances, Kind::Returns, Kind::Corrections, Kind::Settlements})
        all << Filling{QStringLiteral("purchase query ") + PurchaseQueries::reportKey(k), PurchaseQueries::reportKey(k), {},
                       [k] {
                           ReportData d;
                           PurchaseQueries::printRows(k, QStringLiteral("X1"), &d);
                           return d;
                       }};
    using GspRecords::Register;
    for (const Register r : {Register::Purchases, Register::Acceptances, Register::ImportedAcceptances,
                             Register::Maintenance, Register::Splits, Register::Prescriptions}) {
        GspRecords::Filters f;
        f.start = a;
        f.end = b;
        all << Filling{QStringLiteral("register ") + GspRecords::reportKey(r), GspRecords::reportKey(r), {},
                       [r, f] { return GspRecords::withDateRange(statementData(GspRecords::query(r, f)), f.start, f.end); }};
    }
    all << Filling{QStringLiteral("商品进销存"), QStringLiteral("jxc"), {},
                   [a, b] { return statementData(PurchaseSalesStock::WSP_vbkBuylsStore(a, b, 0, 0)); }};
    all << Filling{QStringLiteral("进货报表"), QStringLiteral("jhbb"), {},
                   [a, b] { return statementData(PurchaseReports::supplierReport(a, b, 1)); }};
    all << Filling{QStringLiteral("零售小票"), QStringLiteral("Retail"), {}, [] {
        RetailReceipt r;
        ReadRetailReceipt(QStringLiteral("X1"), &r);
        return r.rows;
    }};
    // The reservation window prints its slip from a statement of its own.
    all << Filling{QStringLiteral("预订单"), QStringLiteral("lsyd"), {}, [] {
        ReportData d;
        Reservation::printRows(QStringLiteral("X1"), &d);
        return d;
    }};
    all << Filling{QStringLiteral("客商信息表"), QStringLiteral("client"), {}, [] {
        // The list prints its grid under the grid's titles.
        Tfmgys list;
        list.show();
        list.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        const ReportData d = fmdy ? fmdy->reportData() : ReportData();
        delete fmdy;
        return d;
    }};
    RetailSalesQueries::Filter sales;
    sales.start = a;
    sales.end = b;
    all << Filling{QStringLiteral("收款员收款"), QStringLiteral("skycx"), {},
                   [sales] { return statementData(RetailSalesQueries::cashierSummary(sales)); }};
    const QStringList range{"RQ1", "RQ2", "YW", "SP"};
    all << Filling{QStringLiteral("商品销售汇总"), {}, QStringLiteral("spxs"),
                   [sales] { return statementData(RetailSalesQueries::goodsSummary(sales)); }, range};
    all << Filling{QStringLiteral("促销商品销售汇总"), {}, QStringLiteral("CXSP"),
                   [sales] { return statementData(RetailSalesQueries::promotionSummary(sales)); }, range};
    all << Filling{QStringLiteral("销售员业绩汇总"), {}, QStringLiteral("xsy"),
                   [sales] { return statementData(RetailSalesQueries::salespersonSummary(sales)); }, {"rq1", "rq2"}};
    all << Filling{QStringLiteral("客商进货汇总"), {}, QStringLiteral("ksjh"),
                   [a, b] { return statementData(PurchaseReports::WSP_vbkbuyjh(a, b, 0, 0)); }, {"rq1", "rq2", "ks"}};
    all << Filling{QStringLiteral("商品进货汇总"), {}, QStringLiteral("spjh"),
                   [a, b] { return statementData(PurchaseReports::WSP_QueryBuyGoods(a, b, 0, 0)); }, {"rq1", "rq2", "ks"}};
    return all;
}

} // namespace

class PrintFiguresTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each printing window over the shop's March: what reaches paper holds every row's figures
    // as the grid shows them and the sums under the rows, and every key of the template is a
    // column of what the window handed over.
    void printoutsHoldTheFigures_data()
    {
        QTest::addColumn<QStringList>("expected"); // pieces of the printed text, in order of the page
        QTest::newRow("商品进销存") << QStringList{
            "1 阿莫西林胶囊 0.25g 盒 广州 11 69.63 2 12 3 30 7 42",
            "2 布洛芬 0.1g 盒 上海 2 6 0 0 1 5 0 0",
            "3 板蓝根 10g 袋 天津 0 0 0 0 3 10.5 10 15",
            "合计：进货金额 75.63 进退金额 12.00 销售金额 45.50 库存金额 57.00"};
        const QString march = QStringLiteral("日期：2025-03-01 至 2025-03-31");
        QTest::newRow("处方销售登记") << QStringList{
            march, "本院 患者王一 赵医生 阿莫西林胶囊 0.25g 盒 2 广州 P1 孙审方 张三 CF-1",
            "本院 患者张三 赵医生 阿莫西林胶囊 0.25g 盒 1 广州 P1 孙审方 张三 CF-3", "共2行"};
        QTest::newRow("验收记录") << QStringList{
            march, "阿莫西林胶囊 0.25g 盒 10 6 60 P1 2027-01-01 白云山 广州医药 白云 国药准字H1 合格 准予入库 王验收",
            "阿莫西林胶囊 0.25g 盒 1 9.63 9.63 P1", "合计：数量 11 金额 69.63 共 2 行"};
        QTest::newRow("进口药品购进记录") << QStringList{
            march, "布洛芬 0.1g 盒 2 P2 2027-02-01 白云山 广州医药 H2001 合格 准予入库 maker", "共1行"};
        QTest::newRow("药品购进记录") << QStringList{march, "阿莫西林胶囊 0.25g 盒 4 6 24 白云山 广州医药 李采购",
                                             "合计：数量 4 金额 24.00 共 1 行"};
        QTest::newRow("药品养护记录") << QStringList{
            march, "板蓝根 10g 袋 天津 10 P3 2027-03-01 质量正常 继续销售 国药准字H1 刘养护 1", "共1行"};
        QTest::newRow("药品拆零记录") << QStringList{
            march, "阿莫西林胶囊 胶囊 0.25g 盒 1 广州 国药准字H1 P1 2027-01-01 拆零销售 钱拆零", "共1行"};
        QTest::newRow("进货报表") << QStringList{
            "JH1 1 阿莫西林胶囊 0.25g 盒 广州 10 6 60 10 100 40 P1",
            "JH1 1 阿莫西林胶囊 0.25g 盒 广州 1 9.63 9.63 10 10 0.37 P1",
            "JH1 2 布洛芬 0.1g 盒 上海 2 3 6 5 10 4 P2",
            "JT1 1 阿莫西林胶囊 0.25g 盒 广州 -2 6 -12 10 -20 -8 P1",
            "合计：金额 63.63 零售金额 100.00 零售差额 36.37"};
        QTest::newRow("收银员收款") << QStringList{"admin 现金 30 30 0 2", "lily 医保 15.5 15.5 2.5 1",
                                            "合计：零售金额 45.50 收款金额 45.50 诊费 2.50 3 次"};
        QTest::newRow("商品销售汇总") << QStringList{"2025-03-01 至 2025-03-31", "1 阿莫西林胶囊 0.25g 广州 盒 3 10 30 6 18",
                                             "3 板蓝根 10g 天津 袋 3 3.5 10.5 1.5 4.5", "合计：2 行 金额 40.50 成本金额 22.50"};
    }
    void printoutsHoldTheFigures()
    {
        QFETCH(QStringList, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QVERIFY(copyTemplates());
        ScriptedPrompt prompts;
        const PrintPath path = paths().value(QString::fromUtf8(QTest::currentDataTag()));
        Window w = path.open();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QVERIFY(w.print->isEnabled());
        QString text;
        if (path.throughModule) {
            ReportData handed;
            QString name;
            text = printed(w.print, &handed, &name);
            QVERIFY(!name.isEmpty());
            QCOMPARE(unfilledKeys(name, handed), QStringList());
        } else {
            text = previewed(w.print);
        }
        qsizetype at = 0;
        for (const QString &piece : expected) {
            const qsizetype found = text.indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("「%1」 not in (after %2): %3").arg(piece).arg(at).arg(text)));
            at = found + piece.size();
        }
    }

    // Money a report's statement works out (进货报表's retail amount and its difference from the
    // cost: 10 - 9.63) is to the fen in the grid and the workbook, as on paper (above).
    void workedOutMoneyIsToTheFen()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Window w = supplierReport();
        QCOMPARE(salesfixture::gridRows(child<QTableView>(w.widget.get(), "DBGrid1")->model(), {"零售金额", "零售差额"}),
                 (QStringList{"100 40", "10 0.37", "10 4", "-20 -8"}));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("jhbb.xlsx"));
        prompts.fileNames << file;
        child<QPushButton>(w.widget.get(), "RzBitBtn3")->click();
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.sheets.first().value(QStringLiteral("M3")).toString(), QStringLiteral("零售差额"));
        QCOMPARE(QString::number(x.sheets.first().value(QStringLiteral("M4")).toDouble(), 'g', 15), QStringLiteral("40"));
        QCOMPARE(QString::number(x.sheets.first().value(QStringLiteral("M5")).toDouble(), 'g', 15), QStringLiteral("0.37"));
    }

    // A long register printed from 确定 to its PDF shows one progress dialog throughout: the
    // rows read, the template filled, the pages laid out and written under the same one.
    void oneProgressFromConfirmToTheFile()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QVERIFY(copyTemplates());
        salesfixture::exec(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_cfh) VALUES"
                                          " ('T9', '2025-03-09', '张三', 'CF-9')"));
        salesfixture::exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_goodsproofno)"
                                          " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)"
                                          " SELECT 'T9', i, 1, 1, 1, 'R' || i FROM n"));
        ScriptedPrompt prompts;
        Window w = baseForm<Tfmcfxs>();
        w.print->click();
        QVERIFY(fmdy && fmdy->isVisible());

        // Each time a progress dialog comes up, and each time one of those goes down before the
        // box that says where the file went. (The 查询's own progress, shown on a loaded machine,
        // may go down in between: it is not the printout's.)
        struct Watch : QObject {
            int shown = 0, hidden = 0;
            QSet<QObject *> seen;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (o->objectName() == u"ReportProgress" && o->isWidgetType()) {
                    if (e->type() == QEvent::Show) {
                        ++shown;
                        seen.insert(o);
                    } else if (e->type() == QEvent::Hide && seen.contains(o)) {
                        ++hidden;
                    }
                }
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        int hiddenBeforeTheBox = -1;
        prompts.whileOpen = [&] { hiddenBeforeTheBox = watch.hidden; };
        fmdy->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        qApp->removeEventFilter(&watch);
        QCOMPARE(prompts.texts().size(), 1);
        QVERIFY2(prompts.lastText().startsWith(QStringLiteral("没有找到打印机，已打印到文件")), qPrintable(prompts.lastText()));
        QCOMPARE(watch.shown, 1);
        QCOMPARE(hiddenBeforeTheBox, 0);
        const QStringList files = pdfFiles();
        QCOMPARE(files.size(), 1);
        const QString text = PdfText::simplified(QDir(AppPaths::folder(QStringLiteral("print"))).filePath(files.first()));
        QVERIFY(text.contains(QStringLiteral(" R2500 ")));
        QVERIFY2(QString(text).remove(u' ').contains(QStringLiteral("共2502行")), qPrintable(text.right(200)));
    }

    // Every shipped template (but the samples, which no window fills) is filled by some way of
    // printing, and every key of it is a column of what each such way hands over.
    void everyTemplateKeyIsFilled()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QVERIFY(copyTemplates());
        ScriptedPrompt prompts;
        QStringList unfilled;
        QSet<QString> reached;
        for (const Filling &f : fillings()) {
            QStringList names;
            if (f.reportKey.isEmpty())
                names << f.templateName;
            else
                QVERIFY(ReportFiles::templateNames(f.reportKey, &names).ok);
            QVERIFY2(!names.isEmpty(), qPrintable(f.source + QStringLiteral(": no template")));
            const ReportData data = f.data();
            QVERIFY2(!data.columns.isEmpty(), qPrintable(f.source + QStringLiteral(": no columns")));
            for (const QString &name : names) {
                QVERIFY2(!shippedTemplate(name).isEmpty(), qPrintable(name));
                reached.insert(name.toLower());
                const QStringList missing = unfilledKeys(name, data, f.variables);
                if (!missing.isEmpty())
                    unfilled << QStringLiteral("%1 (%2): %3").arg(name, f.source, missing.join(QStringLiteral(", ")));
            }
        }
        QCOMPARE(unfilled, QStringList());
        QStringList unreached;
        for (const QString &file : QDir(QStringLiteral(PHARMA_SOURCE_DIR "/report")).entryList({QStringLiteral("*.html")}))
            if (!file.startsWith(QLatin1String("sample_")) && !reached.contains(QFileInfo(file).completeBaseName().toLower()))
                unreached << file;
        QCOMPARE(unreached, QStringList());
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
    }
};

#include "printfigures_test.moc"
PHARMA_TEST(PrintFiguresTest, BothEngines)
