/*
 * Tests the five purchase query windows built on PurchaseQueryWindow: opening from the main menu,
 * listing heads for a date range, showing a head's lines, 定位 by number, printing through fmdy and,
 * for settlements, exporting lines to xlsx. init fills proofs with heads whose numbers, dates,
 * flags and audit marks differ, buyjhsps with two plan heads, and proofm and buyjhspm with a few
 * lines. The helpers in the anonymous namespace set the date pickers and press the query button,
 * read F_ProofNo back from heads(), click grid rows and type into the 定位 edit. Widgets are reached
 * by object name through drive::field and drive::press, and ScriptedPrompt catches every prompt.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"
#include "xlsxread.h"

#include "app/core/session.h"
#include "app/dataset.h"
#include "app/pdy.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/jsdcx.h"
#include "stock/pdjdcx.h"
#include "stock/pjhcx.h"
#include "stock/pthdcx.h"
#include "stock/pysdcx.h"
#include "wiring/menuwiring.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace docfixture;

namespace {

// Most heads fall on D; ys0000010 and ys0000013 sit one day before and after it, so a one-day
// range on D leaves them out.
const QString D = QStringLiteral("2026-12-10");

void query(PurchaseQueryWindow &w, const QString &from, const QString &to)
{
    drive::field<QDateEdit>(&w, "RzDateTimePicker1")->setDate(QDate::fromString(from, Qt::ISODate));
    drive::field<QDateEdit>(&w, "RzDateTimePicker2")->setDate(QDate::fromString(to, Qt::ISODate));
    // RzBitBtn2 runs the query once both pickers are set; a start after the end is refused at this
    // press, as reversedRangeQueriesNothing shows.
    drive::press(w, "RzBitBtn2");
}

QStringList numbers(DataSet *heads)
{
    QStringList out;
    // A closed dataset gives an empty list; numbers come out in the dataset's own order, so the
    // tests check the sort too.
    for (int r = 0; heads->isOpen() && r < heads->rowCount(); ++r)
        out << heads->value(r, QStringLiteral("F_ProofNo")).toString();
    return out;
}

QString current(PurchaseQueryWindow &w)
{
    const QModelIndex i = drive::field<QTableView>(&w, "RzDBGrid1")->currentIndex();
    // With no current index, as before any query, this gives an empty string.
    return i.isValid() ? w.heads()->value(i.row(), QStringLiteral("F_ProofNo")).toString() : QString();
}

void locate(PurchaseQueryWindow &w, const QString &text)
{
    auto *edit = drive::field<QLineEdit>(&w, "RzEdit1");
    // The text is set as given, spaces included, which the blank-text case relies on, and Return
    // starts the search.
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A print column by name; PostgreSQL gives names in lower case.
QVariant printed(const ReportData &data, int row, const QString &column)
{
    // A missing column gives a '<no column ...>' text instead of an empty value, so a failing
    // comparison names the column; a row past the end gives an empty QVariant through value().
    for (int c = 0; c < data.columns.size(); ++c)
        if (data.columns[c].compare(column, Qt::CaseInsensitive) == 0)
            return data.rows.value(row).value(c);
    return QStringLiteral("<no column %1>").arg(column);
}

void clickHead(PurchaseQueryWindow &w, int row)
{
    auto *grid = drive::field<QTableView>(&w, "RzDBGrid1");
    // The click goes to the centre of column 1 of the given row.
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void addHead(const QString &table, const QString &no, const QString &date, qint64 supplier, int flag, int checked)
{
    // Only the buyjhsps insert leaves out f_proofflag, so flag is not used for plans; any other
    // table name writes to proofs with flag as f_proofflag.
    if (table == QLatin1String("buyjhsps"))
        exec(QStringLiteral("INSERT INTO buyjhsps (F_proofno, f_ksid, F_date, F_staff, F_allmoney, f_checkflag)"
                            " VALUES (?, ?, ?, '张三', 10, ?)"),
             {no, supplier, date, checked});
    else
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, F_staff, F_allmoney, f_proofflag, f_checkflag)"
                            " VALUES (?, ?, ?, '张三', 10, ?, ?)"),
             {no, supplier, date, flag, checked});
}

void addLine(const QString &table, const QString &no, int index, qint64 goods, double qty, const QString &batch)
{
    // Lines are priced at 2, so F_taxmoney is qty times 2, 4 giving 8; only proofm lines get a
    // batch, an expiry of '2028-01-01' and '合格' and '同意'. Any table name but buyjhspm writes to
    // proofm.
    if (table == QLatin1String("buyjhspm"))
        exec(QStringLiteral("INSERT INTO buyjhspm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney)"
                            " VALUES (?, ?, ?, ?, 2, ?)"),
             {no, index, goods, qty, qty * 2});
    else
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney,"
                            " f_goodsproofno, f_enddate, f_clast, f_dlast) VALUES (?, ?, ?, ?, 2, ?, ?, '2028-01-01', '合格', '同意')"),
             {no, index, goods, qty, qty * 2, batch});
}

} // namespace

// The purchase document queries: heads of a kind and range, lines of the current head,
// 定位 within the kind, 打印 through the print module.
class PurchaseQueryWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    qint64 mGoods = 0;
    qint64 mSupplier = 0;

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        mGoods = addGoods(QStringLiteral("阿莫西林"), QStringLiteral("amxl"), 2);
        mSupplier = addClient(QStringLiteral("甲公司"), QStringLiteral("jgs"));
        // Acceptances around D, inserted out of number order; a return shares their numbers' digits.
        addHead(QStringLiteral("proofs"), QStringLiteral("ys0000012"), D, mSupplier, 1, 1);
        addHead(QStringLiteral("proofs"), QStringLiteral("ys0000011"), D, mSupplier, 1, 0);
        addHead(QStringLiteral("proofs"), QStringLiteral("ys0000010"), QStringLiteral("2026-12-09"), mSupplier, 1, 1);
        addHead(QStringLiteral("proofs"), QStringLiteral("ys0000013"), QStringLiteral("2026-12-11"), mSupplier, 1, 1);
        // bj0000001 has supplier 0, which is why the client name is not checked for the
        // corrections window.
        addHead(QStringLiteral("proofs"), QStringLiteral("th0000099"), D, mSupplier, -1, 1);
        addHead(QStringLiteral("proofs"), QStringLiteral("bj0000002"), D, mSupplier, 7, 0);
        addHead(QStringLiteral("proofs"), QStringLiteral("bj0000001"), D, 0, 7, 1);
        addHead(QStringLiteral("buyjhsps"), QStringLiteral("jh0000002"), D, mSupplier, 0, 0);
        addHead(QStringLiteral("buyjhsps"), QStringLiteral("jh0000001"), D, mSupplier, 0, 1);
        // ys0000012's lines go in with index 2 before index 1, so B1 coming first later shows the
        // lines are read by F_index and not in insert order.
        addLine(QStringLiteral("proofm"), QStringLiteral("ys0000012"), 2, mGoods, 4, QStringLiteral("B2"));
        addLine(QStringLiteral("proofm"), QStringLiteral("ys0000012"), 1, mGoods, 3, QStringLiteral("B1"));
        addLine(QStringLiteral("proofm"), QStringLiteral("th0000099"), 1, mGoods, 1, QStringLiteral("B1"));
        addLine(QStringLiteral("buyjhspm"), QStringLiteral("jh0000001"), 1, mGoods, 5, QString());
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    void openFromMenu_data()
    {
        // Each row pairs a menu item with the object name and caption its window must have.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("plans") << "mnuB06" << "fmjhcx" << "计划单查询";
        QTest::newRow("acceptances") << "mnuB07" << "fmysdcx" << "验收单查询";
        QTest::newRow("settlements") << "mnuB08" << "jsdcxfm" << "结算单查询";
        QTest::newRow("returns") << "mnuB09" << "fmthdcx" << "退货单查询";
        QTest::newRow("corrections") << "mnuB0a" << "djdcxfm" << "订价单查询";
    }
    void openFromMenu()
    {
        QFETCH(QString, item);
        ScriptedPrompt prompts;
        Tfmmain main;
        wireMenus();
        QStringList seen;
        Modal::ScopedHook hook([&](QDialog *d) {
            // Every dialog is recorded and rejected; a PurchaseQueryWindow also adds
            // heads()->isOpen(), and the expected '0' shows opening queries nothing.
            seen << d->objectName() << d->windowTitle();
            if (auto *w = qobject_cast<PurchaseQueryWindow *>(d))
                seen << QString::number(w->heads()->isOpen());
            return int(QDialog::Rejected);
        });
        Windows::opener(item)();
        Windows::unwireAll();
        QFETCH(QString, name);
        QFETCH(QString, caption);
        // The list must be exactly name, caption and '0', so exactly one dialog opened and it was
        // a PurchaseQueryWindow.
        QCOMPARE(seen, QStringList({name, caption, QStringLiteral("0")}));
    }

    // A one-day range lists that day's documents of the window's kind, audited or not, by number.
    void listsOneKindOfOneDay_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("firstLines");
        // firstLines are the F_Qty values of the first listed head's lines: jh0000001 has one of
        // 5, ys0000011 none, th0000099 one of 1.
        QTest::newRow("plans") << 0 << QStringList{"jh0000001", "jh0000002"} << QStringList{"5"};
        QTest::newRow("acceptances") << 1 << QStringList{"ys0000011", "ys0000012"} << QStringList();
        QTest::newRow("returns") << 2 << QStringList{"th0000099"} << QStringList{"1"};
        QTest::newRow("corrections") << 3 << QStringList{"bj0000001", "bj0000002"} << QStringList();
    }
    void listsOneKindOfOneDay()
    {
        QFETCH(int, window);
        ScriptedPrompt prompts;
        std::unique_ptr<PurchaseQueryWindow> w;
        switch (window) {
        // Settlements are not in this table; 3 and any other value build Tdjdcxfm.
        case 0: w = std::make_unique<Tfmjhcx>(); break;
        case 1: w = std::make_unique<Tfmysdcx>(); break;
        case 2: w = std::make_unique<Tfmthdcx>(); break;
        default: w = std::make_unique<Tdjdcxfm>(); break;
        }
        query(*w, D, D);
        QTEST(numbers(w->heads()), "listed");
        QVERIFY(prompts.texts().isEmpty());
        QStringList lines;
        for (int r = 0; w->lines()->isOpen() && r < w->lines()->rowCount(); ++r)
            lines << w->lines()->value(r, QStringLiteral("F_Qty")).toString();
        QTEST(lines, "firstLines");
        // The goods name is read only when the first head has lines.
        if (!lines.isEmpty())
            QCOMPARE(w->lines()->value(0, QStringLiteral("F_GoodsName")).toString(), QStringLiteral("阿莫西林"));
        if (window != 3)
            QCOMPARE(w->heads()->value(0, QStringLiteral("F_ClientName")).toString(), QStringLiteral("甲公司"));
    }

    void reversedRangeQueriesNothing()
    {
        ScriptedPrompt prompts;
        Tfmysdcx w;
        QVERIFY(drive::showActive(&w));
        // A start after the end shows the warning, leaves heads closed and puts focus back on the
        // start picker.
        query(w, QStringLiteral("2026-12-11"), D);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("查询起始日期错误，请重新输入 ")});
        QVERIFY(!w.heads()->isOpen());
        QCOMPARE(QApplication::focusWidget(), drive::field<QDateEdit>(&w, "RzDateTimePicker1"));
    }

    // A click on a head shows its lines by F_index and enables 打印, which shows the kind's
    // templates with the document's rows, lines in order.
    void clickShowsLinesAndPrints()
    {
        ScriptedPrompt prompts;
        Tfmysdcx w;
        QVERIFY(drive::showActive(&w));
        auto *print = drive::field<QPushButton>(&w, "RzBitBtn1");
        // 打印 stays disabled after a query until a head is clicked.
        QVERIFY(!print->isEnabled());
        query(w, D, D);
        QVERIFY(!print->isEnabled());
        // Row 1 is ys0000012, because the day's acceptances are listed by number.
        clickHead(w, 1);
        QCOMPARE(current(w), QStringLiteral("ys0000012"));
        QVERIFY(print->isEnabled());
        QCOMPARE(w.lines()->rowCount(), 2);
        QCOMPARE(w.lines()->value(0, QStringLiteral("F_GoodsProofNo")).toString(), QStringLiteral("B1"));
        QCOMPARE(w.lines()->value(1, QStringLiteral("F_GoodsProofNo")).toString(), QStringLiteral("B2"));
        QCOMPARE(w.lines()->value(1, QStringLiteral("F_Dlast")).toString(), QStringLiteral("同意"));

        drive::press(w, "RzBitBtn1");
        // fmdy must exist after the press; for acceptances its template list holds only 'buy'.
        QVERIFY(fmdy);
        auto *templates = fmdy->findChild<QComboBox *>(QStringLiteral("RzComboBox1"));
        QCOMPARE(templates->count(), 1);
        QCOMPARE(templates->itemText(0), QStringLiteral("buy"));
        const ReportData data = fmdy->reportData();
        // Two report rows, one for each line, come out in F_index order.
        QCOMPARE(data.rows.size(), 2);
        QCOMPARE(printed(data, 0, QStringLiteral("f_goodsproofno")).toString(), QStringLiteral("B1"));
        QCOMPARE(printed(data, 1, QStringLiteral("f_goodsproofno")).toString(), QStringLiteral("B2"));
        fmdy->close();
        QVERIFY(prompts.texts().isEmpty());
    }

    // 定位 counts within the window's kind and the last range and moves to the number found.
    void locateWithinKindAndRange()
    {
        ScriptedPrompt prompts;
        Tfmysdcx w;
        locate(w, QStringLiteral("0000012"));
        QVERIFY(prompts.texts().isEmpty()); // nothing listed yet
        query(w, D, D);
        // A blank text asks for a number.
        locate(w, QStringLiteral(" "));
        QCOMPARE(prompts.lastText(), QStringLiteral("请输入查询单据编号"));
        locate(w, QStringLiteral("0000013")); // the day after
        QCOMPARE(prompts.lastText(), QStringLiteral("没有符合条件的单据"));
        // '00001' occurs in both ys0000011 and ys0000012 of the listed day and gets a different
        // prompt from the no-match one; the edit is then cleared.
        locate(w, QStringLiteral("00001"));
        QCOMPARE(prompts.lastText(), QStringLiteral("请输入精确单据编号"));
        QCOMPARE(drive::field<QLineEdit>(&w, "RzEdit1")->text(), QString());
        prompts.clear();
        // Case is ignored: 'YS0000012' finds ys0000012 and loads its two lines without a prompt.
        locate(w, QStringLiteral("YS0000012"));
        QVERIFY(prompts.texts().isEmpty());
        QCOMPARE(current(w), QStringLiteral("ys0000012"));
        QCOMPARE(w.lines()->rowCount(), 2);
    }

    // A fragment that an acceptance shares with a return of the same day finds the acceptance.
    void locateIgnoresOtherKinds()
    {
        // Renaming the return to th0000011 gives it the same digits as ys0000011 on the same day.
        exec(QStringLiteral("UPDATE proofs SET F_proofno = 'th0000011' WHERE F_proofno = 'th0000099'"));
        ScriptedPrompt prompts;
        Tfmysdcx w;
        query(w, D, D);
        QCOMPARE(current(w), QStringLiteral("ys0000011"));
        // nbLast is pressed before locating, so the final check does not just see the row the
        // query left current.
        drive::press(w, "nbLast");
        locate(w, QStringLiteral("0000011"));
        QVERIFY(prompts.texts().isEmpty());
        QCOMPARE(current(w), QStringLiteral("ys0000011"));
    }

    // Settlements by date, then number; a line's amounts at purchase and at retail price, with
    // the date of the acceptance it settles, worked out to the fen (10 - 9.63 carries a binary
    // tail in a double); 明细导出 writes the lines; 打印 offers "BuyPay".
    void settlements()
    {
        // A retail price of 10 against the settled 9.63 gives the line's lsje of 10 and lsce of
        // 0.37.
        exec(QStringLiteral("UPDATE goods SET f_saleprice2 = 10 WHERE F_spid = ?"), {mGoods});
        const QString sql = QStringLiteral("INSERT INTO payproofs (F_proofno, f_ksid, F_date, F_money) VALUES (?, ?, ?, ?)");
        // Settlements on D, the day before and the day after, with money 10, 20 and 30; sorted by
        // date they run js0000002, js0000001, js0000003.
        exec(sql, {QStringLiteral("js0000001"), mSupplier, D, 10});
        exec(sql, {QStringLiteral("js0000002"), mSupplier, QStringLiteral("2026-12-09"), 20});
        exec(sql, {QStringLiteral("js0000003"), mSupplier, QStringLiteral("2026-12-11"), 30});
        // The line settles ys0000010, dated 2026-12-09, which is the F_jhdate shown, exported and
        // printed.
        exec(QStringLiteral("INSERT INTO payproofm (f_proofno, F_index, F_spid, F_qty, F_price, F_money, F_sourceproofno,"
                            " F_sourceindex, F_actmoney, F_czmoney, f_jsqty, f_jsprice) VALUES (?, 1, ?, 1, 9.63, 9.63, ?, 1, 9.63, 0, 1, 9.63)"),
             {QStringLiteral("js0000001"), mGoods, QStringLiteral("ys0000010")});
        ScriptedPrompt prompts;
        Tjsdcxfm w;
        QVERIFY(drive::showActive(&w));
        QVERIFY(drive::field<QPushButton>(&w, "RzBitBtn3")->isVisible());
        query(w, QStringLiteral("2026-12-09"), QStringLiteral("2026-12-11"));
        QCOMPARE(numbers(w.heads()), QStringList({"js0000002", "js0000001", "js0000003"}));
        QCOMPARE(w.heads()->value(0, QStringLiteral("F_Money")).toDouble(), 20.0);
        clickHead(w, 1);
        QCOMPARE(w.lines()->rowCount(), 1);
        const auto shown = [&](const char *field) {
            return QString::number(w.lines()->value(0, QString::fromLatin1(field)).toDouble(), 'g', 15);
        };
        QCOMPARE(shown("je"), QStringLiteral("9.63"));
        QCOMPARE(shown("lsje"), QStringLiteral("10"));
        QCOMPARE(shown("lsce"), QStringLiteral("0.37"));
        QCOMPARE(w.lines()->value(0, QStringLiteral("F_jhdate")).toString(), QStringLiteral("2026-12-09"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("js.xlsx"));
        // The first export gets an empty file name, writes no file and shows no prompt; the second
        // gets the temporary path and reports success.
        prompts.fileNames << QString();
        drive::press(w, "RzBitBtn3");
        QVERIFY(prompts.texts().isEmpty());
        QVERIFY(!QFile::exists(file));
        prompts.fileNames << file;
        drive::press(w, "RzBitBtn3");
        QCOMPARE(prompts.lastText(), QStringLiteral("数据成功导出"));
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &sheet = x.sheets.first();
        // Row 3 holds the headers and row 4 the single line: column N the purchase date, column T
        // the 差额 of 0.37.
        QCOMPARE(sheet.value(QStringLiteral("N3")).toString(), QStringLiteral("进货日期"));
        QCOMPARE(sheet.value(QStringLiteral("N4")).toString(), QStringLiteral("2026-12-09"));
        QCOMPARE(sheet.value(QStringLiteral("T3")).toString(), QStringLiteral("差额"));
        QCOMPARE(QString::number(sheet.value(QStringLiteral("T4")).toDouble(), 'g', 15), QStringLiteral("0.37"));

        drive::press(w, "RzBitBtn1");
        QVERIFY(fmdy);
        auto *templates = fmdy->findChild<QComboBox *>(QStringLiteral("RzComboBox1"));
        QCOMPARE(templates->count(), 1);
        QCOMPARE(templates->itemText(0), QStringLiteral("buypay"));
        const ReportData data = fmdy->reportData();
        QCOMPARE(data.rows.size(), 1);
        // F_money prints 10, the head's amount, not the line's 9.63; printed() takes the first
        // column whose name matches.
        QCOMPARE(printed(data, 0, QStringLiteral("F_jhdate")).toString(), QStringLiteral("2026-12-09"));
        QCOMPARE(printed(data, 0, QStringLiteral("F_clientname")).toString(), QStringLiteral("甲公司"));
        QCOMPARE(printed(data, 0, QStringLiteral("F_money")).toDouble(), 10.0);
        fmdy->close();

        // 定位 also ignores case here and moves to js0000003, away from the clicked row.
        locate(w, QStringLiteral("JS0000003"));
        QCOMPARE(current(w), QStringLiteral("js0000003"));
    }
};

#include "purchasequeries_test.moc"

PHARMA_TEST(PurchaseQueryWindowTest, BothEngines)
