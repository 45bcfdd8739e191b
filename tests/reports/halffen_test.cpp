#include "docfixture.h"
#include "pdftext.h"
#include "salesfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/pdy.h"
#include "platform/core/apppaths.h"
#include "platform/core/money.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/core/categorysales.h"
#include "reports/core/purchasereports.h"
#include "reports/core/purchasesalesstock.h"
#include "reports/core/retailsalesqueries.h"
#include "reports/pspjxc.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using salesfixture::child;

namespace {

// Amounts that lie on a half fen: 0.5 x 0.29 = 0.145 is held as 0.14499... in binary, and
// 0.5 x 1.01 = 0.505 lies on the half exactly as a double, which PostgreSQL's ROUND of a double
// takes to the even fen. Both are 0.15 and 0.51 as written, and that is what every document
// stores.
//
// Goods X (1) at purchase, cost and retail price 0.29, goods Y (2) at 1.01, both promotion goods.
// March: the audited acceptance JH1 brings 0.5 of each (stored 0.15 and 0.51); ticket T1 sells
// 0.5 of X, T2 0.5 of Y, each storing its cost F_zcb as the counter works it out. 0.5 of each
// is in stock on the end date.
void makeShop()
{
    using docfixture::exec;
    exec(QStringLiteral("INSERT INTO client (F_ksid, F_clientno, F_clientname, F_simplename, f_flag) VALUES"
                        " (1, '01', '供应商S', 'gyss', 0)"));
    exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsno, F_goodsname, f_goodstyle, F_goodsunit, F_goodsarea,"
                        " F_simplename, spbz, f_buyprice, f_saleprice2, F_qty) VALUES"
                        " (1, 3, '0101', '药品X', '10g', '盒', '广州', 'ypx', 'CX', 0.29, 0.29, 0.5),"
                        " (2, 3, '0101', '药品Y', '20g', '瓶', '上海', 'ypy', 'CX', 1.01, 1.01, 0.5)"));
    exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_storeloc, F_qty, F_price, F_goodsproofno, F_enddate, F_ksid,"
                        " F_jrdate) VALUES (1, 1, '前台', 0.5, 0.29, 'B1', '2027-01-01', 1, '2025-03-02'),"
                        " (2, 2, '前台', 0.5, 1.01, 'B2', '2027-01-01', 1, '2025-03-02')"));
    exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, F_staff, F_operator, F_allmoney, f_proofflag,"
                        " f_checkflag, f_checkman) VALUES ('JH1', 1, '2025-03-02', '张三', 'admin', ?, 1, 1, '李四')"),
         {Money::fromFen(Money::lineFen(0.5, 0.29) + Money::lineFen(0.5, 1.01))});
    int index = 1;
    for (const auto &[goods, price] : {std::pair{1, 0.29}, std::pair{2, 1.01}}) {
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid,"
                            " f_goodsproofno, f_enddate) VALUES ('JH1', ?, ?, 0.5, ?, ?, ?, 'B', '2027-01-01')"),
             {index++, goods, price, Money::atFen(0.5 * price), goods});
        const QString ticket = QStringLiteral("T%1").arg(goods);
        exec(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, f_time, F_staff, F_money, F_operator, F_zcb)"
                            " VALUES (?, '2025-03-10', '10:00:00', '王五', 1, 'admin', ?)"),
             {ticket, Money::fromFen(Money::lineFen(0.5, price))});
        exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money)"
                            " VALUES (?, 1, ?, ?, 0.5, 2, 1)"),
             {ticket, goods, goods});
    }
}

// The fen of a stored amount read back, summed over a statement's rows.
qint64 storedFen(const QString &sql)
{
    QSqlQuery q(sql);
    qint64 fen = 0;
    while (q.next())
        fen += Money::toFen(q.value(0).toDouble());
    return fen;
}

// One figure of each row of a report statement, "goods amount", amounts as "0.15".
QStringList figures(const PickQuery &q, const QString &goodsColumn, const QString &amountColumn)
{
    DataSet ds;
    if (!ds.open(q.text, q.values)) {
        qWarning() << ds.lastError();
        return {QStringLiteral("failed")};
    }
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, goodsColumn).toString().trimmed() + u' '
                   + Money::text(Money::toFen(ds.value(r, amountColumn).toDouble()));
    return out;
}

double firstValue(const PickQuery &q, const QString &column)
{
    DataSet ds;
    if (!ds.open(q.text, q.values) || ds.rowCount() == 0)
        return -1;
    return ds.value(0, column).toDouble();
}

const QString kFrom = QStringLiteral("2025-03-01");
const QString kTo = QStringLiteral("2025-03-31");

RetailSalesQueries::Filter march()
{
    RetailSalesQueries::Filter f;
    f.start = kFrom;
    f.end = kTo;
    return f;
}

} // namespace

class HalfFenReportsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every amount a report works out from a quantity and a price is that product rounded once,
    // in decimal, halves away from zero, on both engines: what the documents and tickets store.
    void computedAmountsOnAHalfFen_data()
    {
        QTest::addColumn<std::function<PickQuery()>>("statement");
        QTest::addColumn<QString>("goodsColumn");
        QTest::addColumn<QString>("amountColumn");
        using Q = std::function<PickQuery()>;
        QTest::newRow("商品进销存 库存金额")
            << Q([] { return PurchaseSalesStock::WSP_vbkBuylsStore(kFrom, kTo, 0, 0); }) << "F_spid" << "F_EndMoney";
        QTest::newRow("商品进销存 进货金额")
            << Q([] { return PurchaseSalesStock::WSP_vbkBuylsStore(kFrom, kTo, 0, 0); }) << "F_spid" << "F_BuyMoney";
        QTest::newRow("商品零售汇总 成本金额")
            << Q([] { return RetailSalesQueries::goodsSummary(march()); }) << "F_spid" << "cbje";
        QTest::newRow("促销商品汇总 成本金额")
            << Q([] { return RetailSalesQueries::promotionSummary(march()); }) << "F_spid" << "cbje";
        QTest::newRow("商品类别销售 成本")
            << Q([] { return CategorySales::summary({kFrom, kTo, {}, {}, {}}); }) << "F_spid" << "cb";
        QTest::newRow("商品类别销售 库存金额")
            << Q([] { return CategorySales::summary({kFrom, kTo, {}, {}, {}}); }) << "F_spid" << "kcje";
        QTest::newRow("进货报表 零售金额")
            << Q([] { return PurchaseReports::supplierReport(kFrom, kTo, 1); }) << "F_spid" << "f_lsmoney";
    }
    void computedAmountsOnAHalfFen()
    {
        QFETCH(std::function<PickQuery()>, statement);
        QFETCH(QString, goodsColumn);
        QFETCH(QString, amountColumn);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QCOMPARE(figures(statement(), goodsColumn, amountColumn), (QStringList{"1 0.15", "2 0.51"}));
    }

    // Where the tickets and documents store the amount, the report's total is their sum.
    void totalsAreTheStoredAmounts()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        const qint64 costs = storedFen(QStringLiteral("SELECT F_zcb FROM lsproofs"));
        QCOMPARE(costs, qint64(66));
        QCOMPARE(qint64(firstValue(RetailSalesQueries::goodsSummary(march()), QStringLiteral("cost_total_fen"))), costs);
        QCOMPARE(Money::toFen(firstValue(CategorySales::summary({kFrom, kTo, {}, {}, {}}), QStringLiteral("cb_total"))),
                 costs);
        const qint64 bought = storedFen(QStringLiteral("SELECT F_taxmoney FROM proofm"));
        DataSet ds;
        const PickQuery q = PurchaseSalesStock::WSP_vbkBuylsStore(kFrom, kTo, 0, 0);
        QVERIFY2(ds.open(q.text, q.values), qPrintable(ds.lastError()));
        qint64 reported = 0;
        for (int r = 0; r < ds.rowCount(); ++r)
            reported += Money::toFen(ds.value(r, QStringLiteral("F_BuyMoney")).toDouble());
        QCOMPARE(reported, bought);
    }

    // What the window shows is what its workbook holds.
    void theWorkbookHoldsTheRoundedStockValue()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmspjxc w;
        queryMarch(w);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("jxc.xlsx"));
        prompts.fileNames << file;
        child<QPushButton>(&w, "RzBitBtn3")->click();
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        // Columns: A 商品编号 ... M 库存金额; rows 4 and 5 are X and Y.
        QCOMPARE(x.sheets.first().value(QStringLiteral("M4")).toDouble(), 0.15);
        QCOMPARE(x.sheets.first().value(QStringLiteral("M5")).toDouble(), 0.51);
    }

    // And what it prints: without a printer the report goes to a PDF in print/.
    void thePrintoutHoldsTheRoundedStockValue()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        const QString templates = AppPaths::folder(QStringLiteral("report"));
        QVERIFY(QDir().mkpath(templates));
        QVERIFY(QFile::copy(QStringLiteral(PHARMA_SOURCE_DIR "/report/jxc.html"), templates + QStringLiteral("/jxc.html")));
        ScriptedPrompt prompts;
        Tfmspjxc w;
        queryMarch(w);
        {
            const auto confirm = [](Tfmdy *module) { module->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click(); };
            Modal::ScopedHook hook([&](QDialog *d) {
                if (auto *module = qobject_cast<Tfmdy *>(d)) {
                    d->show();
                    confirm(module);
                }
                return int(QDialog::Accepted);
            });
            child<QPushButton>(&w, "RzBitBtn2")->click();
            if (fmdy && fmdy->isVisible())
                confirm(fmdy);
        }
        const QDir print(AppPaths::folder(QStringLiteral("print")));
        const QStringList pdfs = print.entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        const QString text = PdfText::simplified(print.filePath(pdfs.first()));
        // Columns: ... 进货数量 进货金额 进退 进退金额 销售 销售金额 库存 库存金额.
        QVERIFY2(text.contains(QStringLiteral("药品X 10g 盒 广州 0.5 0.15 0 0 0.5 1 0.5 0.15")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("药品Y 20g 瓶 上海 0.5 0.51 0 0 0.5 1 0.5 0.51")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("库存金额 0.66")), qPrintable(text));
    }

private:
    static void queryMarch(Tfmspjxc &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QDateEdit>(&w, "RzDateTimePicker1")->setDate(QDate(2025, 3, 1));
        child<QDateEdit>(&w, "RzDateTimePicker2")->setDate(QDate(2025, 3, 31));
        child<QPushButton>(&w, "rzbitbtn1")->click();
    }
};

PHARMA_TEST(HalfFenReportsTest, BothEngines)

#include "halffen_test.moc"
