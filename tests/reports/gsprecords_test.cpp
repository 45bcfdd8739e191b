/*
 * Tests the GSP registers built by GspRecords::query, first as SQL over seeded rows and then
 * through the windows that show them. Helpers insert goods, suppliers, acceptances and purchase
 * plans with fixed figures. rows() runs a register's statement with its bound values and keys each
 * row by lower-cased column name, so checks read fields by alias. The window tests open registers
 * from their menu items through a modal hook, drive the acceptance and prescription windows
 * directly, and read prompts from ScriptedPrompt. They also follow export into an xlsx file and
 * printing into a PDF built from the shipped template. Each test creates its own TestDatabase.
 */
#include "docfixture.h"
#include "windowdriver.h"
#include "pdftext.h"
#include "pickfirst.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/core/session.h"
#include "app/pdy.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/reportprinter.h"
#include "reports/core/gsprecords.h"
#include "reports/pcfxs.h"
#include "reports/pysjl.h"
#include "wiring/menuwiring.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using docfixture::exec;
using docfixture::scalar;
using namespace GspRecords;

namespace {

// A null value of type QString. The helpers bind it where a column must be NULL, such as the
// unregistered drug's registration number and an unaudited acceptance's checker.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

// Inserts one goods row with a fixed spec, unit, origin, maker, trademark and file number, and
// returns the new F_spid through RETURNING. name fills both the full and the simple name, kind
// goes to splx, and dtc is 1 only for the drugs the prescription register should list.
qint64 goods(const QString &name, const QString &kind, const QString &code, const QVariant &registerNo = QString(),
             int dtc = 0)
{
    return scalar(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_simplename, F_goodsno, splx, f_goodstyle, "
                                 "F_goodsunit, F_goodsarea, F_produceowner, f_trademark, f_fileno, f_registerno, f_dtc, "
                                 "F_drugform) VALUES (3, ?, ?, ?, ?, '10g', '盒', '广州', '白云山制药', '白云', '国药准字Z1', ?, ?, "
                                 "'片剂') RETURNING F_spid"),
                  {name, name, code, kind, registerNo, dtc})
        .toLongLong();
}

// nonDrug is stored in f_flag. The acceptance test expects a supplier with flag 1 to drop its
// drugs from the plain acceptance register.
qint64 supplier(const QString &name, int nonDrug = 0)
{
    return scalar(QStringLiteral("INSERT INTO client (F_clientno, F_clientname, F_simplename, f_flag) VALUES ('01', ?, ?, ?) "
                                 "RETURNING F_ksid"),
                  {name, name, nonDrug})
        .toLongLong();
}

// Writes one head in proofs and one line in proofm with fixed figures: 5 × 2.5 = 12.5, batch P01,
// expiry 2028-06-30. flag goes to f_proofflag; the tests use 2 for a document that must not count.
// audited goes to f_checkflag.
void acceptance(const QString &no, const QString &date, qint64 supplierId, qint64 goodsId, int flag = 1,
                const QVariant &checkMan = QStringLiteral("u1"), int audited = 1)
{
    exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, F_operator, f_proofflag, f_checkflag, f_checkman) "
                        "VALUES (?, ?, ?, 'maker', ?, ?, ?)"),
         {no, supplierId, date, flag, audited, checkMan});
    exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, f_goodsproofno, "
                        "f_enddate, f_clast, f_dlast) VALUES (?, 1, ?, 5, 2.5, 12.5, 'P01', '2028-06-30', '合格', '准予入库')"),
         {no, goodsId});
}

// Writes one plan head and one line with 4 × 3 = 12 and a fixed approver. checked goes to
// f_checkflag.
void plan(const QString &no, const QString &date, qint64 supplierId, qint64 goodsId, int checked = 0)
{
    exec(QStringLiteral("INSERT INTO buyjhsps (F_proofno, f_ksid, F_date, F_operator, f_checkflag, F_SPMan) "
                        "VALUES (?, ?, ?, 'maker', ?, '李采购')"),
         {no, supplierId, date, checked});
    exec(QStringLiteral("INSERT INTO buyjhspm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_goodsno) "
                        "VALUES (?, 1, ?, 4, 3, 12, 'XX')"),
         {no, goodsId});
}

// Rows of a register by the statement's aliases.
QList<QVariantMap> rows(Register r, const Filters &f)
{
    // Values are bound by position, in the order query() lists them.
    const PickQuery q = query(r, f);
    QSqlQuery s;
    s.prepare(q.text);
    for (const QVariant &v : q.values)
        s.addBindValue(v);
    QList<QVariantMap> out;
    // A failed statement is logged and yields no rows, so it shows up as a size or content
    // mismatch in the comparisons.
    if (!s.exec()) {
        qWarning() << s.lastError().text();
        return out;
    }
    while (s.next()) {
        QVariantMap m;
        for (int i = 0; i < s.record().count(); ++i)
            m.insert(s.record().fieldName(i).toLower(), s.value(i));
        out << m;
    }
    return out;
}

// Only the two dates are set; every other filter keeps its default.
Filters range(const QString &start, const QString &end)
{
    Filters f;
    f.start = start;
    f.end = end;
    return f;
}

QStringList column(const QList<QVariantMap> &r, const char *field)
{
    QStringList out;
    for (const QVariantMap &m : r)
        out << m.value(QString::fromLatin1(field)).toString();
    return out;
}

// Reads report/<name>.html from the executable's directory. A missing file yields an empty
// template.
QString shippedTemplate(const QString &name)
{
    QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report/%1.html").arg(name)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

using drive::child;

// Three acceptances on 2026-05-10: JH1 a domestic drug (audited by u1), JH2 an imported one,
// JH3 a non-drug in category 02; JH4 a drug with no registration number at all.
struct AcceptanceShop {
    // The ids the helpers returned, for filters and later inserts.
    qint64 domestic = 0, imported = 0, sundry = 0, unregistered = 0, supplier = 0;
};

// The unregistered drug gets only its goods row here; its acceptance, JH0000004, is added by the
// test that needs it.
AcceptanceShop acceptanceShop()
{
    AcceptanceShop s;
    s.supplier = supplier(QStringLiteral("药材公司"));
    s.domestic = goods(QStringLiteral("感冒灵"), QStringLiteral("药品"), QStringLiteral("0101"));
    s.imported = goods(QStringLiteral("进口片"), QStringLiteral("药品"), QStringLiteral("0102"), QStringLiteral("H123"));
    s.sundry = goods(QStringLiteral("口罩"), QStringLiteral("非药品"), QStringLiteral("0201"));
    // kNull leaves the registration number NULL, while the imported drug gets "H123" and the other
    // two get the default empty string.
    s.unregistered = goods(QStringLiteral("板蓝根"), QStringLiteral("药品"), QStringLiteral("0103"), kNull);
    acceptance(QStringLiteral("JH0000001"), QStringLiteral("2026-05-10"), s.supplier, s.domestic);
    acceptance(QStringLiteral("JH0000002"), QStringLiteral("2026-05-10"), s.supplier, s.imported);
    acceptance(QStringLiteral("JH0000003"), QStringLiteral("2026-05-10"), s.supplier, s.sundry);
    return s;
}

} // namespace

class GspRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session::current().user = QStringLiteral("admin"); }

    void acceptanceRecordsSplitDomesticImportedAndNonDrugs()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const AcceptanceShop s = acceptanceShop();
        const Filters day = range(QStringLiteral("2026-05-10"), QStringLiteral("2026-05-10"));

        // On this day only the domestic drug is listed by default. The imported one belongs to
        // ImportedAcceptances, and the non-drug appears only with the nonDrugs filter.
        QList<QVariantMap> r = rows(Register::Acceptances, day);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].value(QStringLiteral("f_goodsname")).toString(), QStringLiteral("感冒灵"));
        QCOMPARE(r[0].value(QStringLiteral("f_goodsproofno")).toString(), QStringLiteral("P01"));
        QCOMPARE(r[0].value(QStringLiteral("f_enddate")).toString(), QStringLiteral("2028-06-30"));
        QCOMPARE(r[0].value(QStringLiteral("f_trademark")).toString(), QStringLiteral("白云"));
        QCOMPARE(r[0].value(QStringLiteral("f_fileno")).toString(), QStringLiteral("国药准字Z1"));
        QCOMPARE(r[0].value(QStringLiteral("f_checkman")).toString(), QStringLiteral("u1"));
        QCOMPARE(r[0].value(QStringLiteral("f_qty")).toDouble(), 5.0);
        QCOMPARE(r[0].value(QStringLiteral("f_taxmoney")).toDouble(), 12.5);

        r = rows(Register::ImportedAcceptances, day);
        QCOMPARE(column(r, "f_goodsname"), QStringList{QStringLiteral("进口片")});
        QCOMPARE(r[0].value(QStringLiteral("f_registerno")).toString(), QStringLiteral("H123"));
        // The imported record names the acceptance's maker.
        QCOMPARE(r[0].value(QStringLiteral("f_operator")).toString(), QStringLiteral("maker"));

        // The mask's goods code, 0201, falls under top category 02 and sub category 0201. Sub
        // category 0202 finds nothing.
        Filters sundries = day;
        sundries.nonDrugs = true;
        sundries.topCategory = QStringLiteral("02");
        QCOMPARE(column(rows(Register::Acceptances, sundries), "f_goodsname"), QStringList{QStringLiteral("口罩")});
        sundries.topCategory.clear();
        sundries.subCategory = QStringLiteral("0201");
        QCOMPARE(column(rows(Register::Acceptances, sundries), "f_goodsname"), QStringList{QStringLiteral("口罩")});
        sundries.subCategory = QStringLiteral("0202");
        QVERIFY(rows(Register::Acceptances, sundries).isEmpty());

        // A drug without any registration number is domestic; unaudited acceptances count too,
        // other documents in proofs do not, nor drugs of a non-drug supplier.
        acceptance(QStringLiteral("JH0000004"), QStringLiteral("2026-05-10"), s.supplier, s.unregistered, 1, kNull, 0);
        acceptance(QStringLiteral("JT0000005"), QStringLiteral("2026-05-10"), s.supplier, s.domestic, 2);
        acceptance(QStringLiteral("JH0000006"), QStringLiteral("2026-05-10"), supplier(QStringLiteral("百货"), 1), s.domestic);
        acceptance(QStringLiteral("JH0000007"), QStringLiteral("2026-05-10"), supplier(QStringLiteral("新客商"), 0), s.imported);
        // Of the seven acceptances, JH1 and JH4 remain: JT5 has flag 2, JH6's supplier has the
        // non-drug flag, and JH2 and JH7 are imported.
        QCOMPARE(column(rows(Register::Acceptances, day), "f_goodsname"),
                 (QStringList{QStringLiteral("感冒灵"), QStringLiteral("板蓝根")}));
        // JH7 counts because the new supplier's flag is 0, giving JH2 and JH7.
        QCOMPARE(rows(Register::ImportedAcceptances, day).size(), 2);

        // The supplier id is passed as text. JH1 and JH4 belong to the first supplier, and adding
        // goodsId narrows the result to JH4.
        Filters bySupplier = day;
        bySupplier.supplierId = QString::number(s.supplier);
        QCOMPARE(rows(Register::Acceptances, bySupplier).size(), 2);
        bySupplier.goodsId = QString::number(s.unregistered);
        QCOMPARE(column(rows(Register::Acceptances, bySupplier), "f_goodsname"), QStringList{QStringLiteral("板蓝根")});
    }

    void dateRange_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("plans");
        // Plans fall on 05-01, 05-02 and 05-31, and both bounds are inclusive. 05-01 to 05-02
        // gives JP1 and JP2; 05-02 to 06-01 crosses the month end and adds JP3.
        QTest::newRow("one day") << "2026-05-02" << "2026-05-02" << QStringList{"JP2"};
        QTest::newRow("end day included") << "2026-05-01" << "2026-05-02" << QStringList{"JP1", "JP2"};
        QTest::newRow("whole span") << "2026-04-30" << "2026-05-31" << QStringList{"JP1", "JP2", "JP3"};
        QTest::newRow("before everything") << "2026-04-01" << "2026-04-30" << QStringList{};
        QTest::newRow("across a month end") << "2026-05-02" << "2026-06-01" << QStringList{"JP2", "JP3"};
    }

    // The purchase record: plan lines of every state with the line's figures and the approver.
    void dateRange()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, plans);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const qint64 k = supplier(QStringLiteral("药材公司"));
        const qint64 g = goods(QStringLiteral("感冒灵"), QStringLiteral("药品"), QStringLiteral("0101"));
        // The last argument is f_checkflag. JP2 is unchecked yet still expected, so the register
        // ignores that state.
        plan(QStringLiteral("JP1"), QStringLiteral("2026-05-01"), k, g, 1);
        plan(QStringLiteral("JP2"), QStringLiteral("2026-05-02"), k, g, 0);
        plan(QStringLiteral("JP3"), QStringLiteral("2026-05-31"), k, g, 1);
        const QList<QVariantMap> r = rows(Register::Purchases, range(start, end));
        QCOMPARE(r.size(), plans.size());
        // Every row carries the line's figures plus the joined goods, supplier and approver
        // fields.
        for (const QVariantMap &m : r) {
            QCOMPARE(m.value(QStringLiteral("f_spman")).toString(), QStringLiteral("李采购"));
            QCOMPARE(m.value(QStringLiteral("f_qty")).toDouble(), 4.0);
            QCOMPARE(m.value(QStringLiteral("f_taxprice")).toDouble(), 3.0);
            QCOMPARE(m.value(QStringLiteral("f_produceowner")).toString(), QStringLiteral("白云山制药"));
            QCOMPARE(m.value(QStringLiteral("f_clientname")).toString(), QStringLiteral("药材公司"));
        }
    }

    void typedFiltersAreValues_data()
    {
        QTest::addColumn<int>("field");
        // The number selects which Filters string receives the quoted text, following the order of
        // boxes below.
        QTest::newRow("goods") << 0;
        QTest::newRow("top category") << 1;
        QTest::newRow("sub category") << 2;
        QTest::newRow("supplier") << 3;
    }

    // Quotes typed into any box find nothing and break nothing.
    void typedFiltersAreValues()
    {
        QFETCH(int, field);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        acceptanceShop();
        Filters f = range(QStringLiteral("2026-05-01"), QStringLiteral("2026-05-31"));
        // The quote would close a literal if the text were spliced into SQL. Bound as a value, it
        // matches nothing.
        const QString evil = QStringLiteral("01' or '1'='1");
        QString *boxes[] = {&f.goodsId, &f.topCategory, &f.subCategory, &f.supplierId};
        *boxes[field] = evil;
        // A plan dated inside the range gives the purchase register a row. A filter that collapsed
        // into "match everything" would therefore return it and fail the next check.
        plan(QStringLiteral("JP1"), QStringLiteral("2026-05-10"), 0, scalar(QStringLiteral("SELECT MIN(F_spid) FROM goods")).toLongLong());
        for (Register r : {Register::Purchases, Register::Acceptances, Register::ImportedAcceptances,
                           Register::Maintenance, Register::Splits, Register::Prescriptions}) {
            // Only the registers that have the box.
            if (field > 0 && r != Register::Acceptances && !(r == Register::Purchases && field < 3))
                continue;
            QSqlQuery s;
            const PickQuery q = query(r, f);
            QVERIFY(s.prepare(q.text));
            for (const QVariant &v : q.values)
                s.addBindValue(v);
            QVERIFY2(s.exec(), qPrintable(s.lastError().text()));
            QVERIFY(!s.next());
        }
    }

    void maintenanceSplitsAndPrescriptions()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const qint64 k = supplier(QStringLiteral("药材公司"));
        // dtc 1 marks this drug for the prescription register; the second drug keeps 0.
        const qint64 rx = goods(QStringLiteral("阿莫西林"), QStringLiteral("药品"), QStringLiteral("0101"), QString(), 1);
        const qint64 otc = goods(QStringLiteral("维C"), QStringLiteral("药品"), QStringLiteral("0102"));
        exec(QStringLiteral("INSERT INTO yhds (F_proofno, F_date, F_operator) VALUES ('YH1', '2026-05-10', '王养护')"));
        exec(QStringLiteral("INSERT INTO yhdm (f_proofno, F_index, F_spid, F_qty, F_ksid, f_goodsproofno, f_enddate, F_zlzk, "
                            "F_clyj) VALUES ('YH1', 1, ?, 7, ?, 'B9', '2027-01-31', '外观完好', '继续销售')"),
             {otc, k});

        // One pack split, several packs split, and the retail side of each, which is not listed.
        const char *ledger[][4] = {{"主拆零", "1", "10", "张拆"}, {"拆零", "10", "", "张拆"},
                                   {"主拆", "3", "30", "李拆"}, {"从拆", "30", "", "李拆"}};
        // Each ledger entry binds column 1 as the quantity, column 0 as F_iostyle, column 2 as the
        // remark (empty on the retail side) and column 3 as clr, all under CL1 on the same day.
        for (auto &l : ledger)
            exec(QStringLiteral("INSERT INTO storeacnt (f_proofno, F_spid, F_qty, F_iostyle, F_date, F_remark, clr, "
                                "f_goodsproofno, f_enddate) VALUES ('CL1', ?, ?, ?, '2026-05-10', ?, ?, 'B9', '2027-01-31')"),
                 {otc, QString::fromLatin1(l[1]).toDouble(), QString::fromUtf8(l[0]), QString::fromUtf8(l[2]),
                  QString::fromUtf8(l[3])});

        // One stock row per goods, so the retail lines can point F_kcid at them.
        const qint64 rxStock = scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_qty, F_ksid) VALUES (?, 5, ?) "
                                                     "RETURNING F_id"), {rx, k}).toLongLong();
        const qint64 otcStock = scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_qty, F_ksid) VALUES (?, 5, ?) "
                                                      "RETURNING F_id"), {otc, k}).toLongLong();
        exec(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_cfly, F_hzxm, F_ys, F_lxdh, F_cfsh, F_cfh) "
                            "VALUES ('LS1', '2026-05-10', '赵店员', '市一医院', '陈患者', '刘医生', '13800000000', '孙药师', 'CF-7')"));
        exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_goodsproofno) VALUES "
                            "('LS1', 1, ?, ?, 2, 'R1'), ('LS1', 2, ?, ?, 1, 'R2'), ('LS1', 3, ?, 999999, 1, 'R3')"),
             {rx, rxStock, otc, otcStock, rx});

        const Filters day = range(QStringLiteral("2026-05-10"), QStringLiteral("2026-05-10"));
        QList<QVariantMap> r = rows(Register::Maintenance, day);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].value(QStringLiteral("f_operator")).toString(), QStringLiteral("王养护"));
        QCOMPARE(r[0].value(QStringLiteral("f_zlzk")).toString(), QStringLiteral("外观完好"));
        QCOMPARE(r[0].value(QStringLiteral("f_clyj")).toString(), QStringLiteral("继续销售"));
        QCOMPARE(r[0].value(QStringLiteral("f_qty")).toDouble(), 7.0);
        // The supplier id comes from the maintenance line's F_ksid.
        QCOMPARE(r[0].value(QStringLiteral("f_ksid")).toLongLong(), k);

        r = rows(Register::Splits, day);
        QStringList splits;
        for (const QVariantMap &m : r)
            splits << m.value(QStringLiteral("clr")).toString() + QLatin1Char(' ') + m.value(QStringLiteral("f_qty")).toString()
                    + QLatin1Char(' ') + m.value(QStringLiteral("f_remark")).toString() + QLatin1Char(' ')
                    + m.value(QStringLiteral("f_drugform")).toString();
        // Each entry reads "splitter qty remark form". Sorting makes the comparison ignore the
        // register's row order.
        splits.sort();
        QCOMPARE(splits, (QStringList{QStringLiteral("张拆 1 10 片剂"), QStringLiteral("李拆 3 30 片剂")}));

        r = rows(Register::Prescriptions, day);
        QCOMPARE(r.size(), 1);
        const QVariantMap &t = r[0];
        QCOMPARE(t.value(QStringLiteral("f_goodsname")).toString(), QStringLiteral("阿莫西林"));
        QCOMPARE(t.value(QStringLiteral("f_goodsproofno")).toString(), QStringLiteral("R1"));
        const QStringList prescription = {t.value(QStringLiteral("f_cfly")).toString(), t.value(QStringLiteral("f_hzxm")).toString(),
                                          t.value(QStringLiteral("f_ys")).toString(), t.value(QStringLiteral("f_lxdh")).toString(),
                                          t.value(QStringLiteral("f_cfsh")).toString(), t.value(QStringLiteral("f_staff")).toString(),
                                          t.value(QStringLiteral("f_cfh")).toString()};
        QCOMPARE(prescription, (QStringList{QStringLiteral("市一医院"), QStringLiteral("陈患者"), QStringLiteral("刘医生"),
                                            QStringLiteral("13800000000"), QStringLiteral("孙药师"),
                                            QStringLiteral("赵店员"), QStringLiteral("CF-7")}));
    }

    // Columns: the menu item's object name, the dialog caption, the heading label text, and the
    // visible column titles in model order.
    void windows_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("purchases") << "mnuD03" << "药品购进记录" << "药品购进记录"
                                   << QStringList{"发生日期", "品名与剂型", "规格", "单位", "数量", "单价", "金额",
                                                  "生产企业", "供货商", "采购员"};
        QTest::newRow("acceptances") << "mnuD04" << "验收记录" << "药品（商品）验收记录"
                                     << QStringList{"日期", "品名与剂型", "规格", "单位", "数量", "单价", "金额", "批号",
                                                    "有效期", "生产企业", "供应商", "商标", "批准文号", "质量状况",
                                                    "验收结论", "验收员"};
        QTest::newRow("maintenance") << "mnuD05" << "药品养护记录" << "药品养护记录"
                                     << QStringList{"养护日期", "品名与剂型", "规格", "单位", "产地", "养护数量", "批号",
                                                    "有效期", "质量状况", "处理意见", "批准文号", "养护员", "供应商id"};
        QTest::newRow("imported") << "mnuD06" << "进口药品购进记录" << "进口药品验收记录"
                                  << QStringList{"日期", "品名与剂型", "规格", "单位", "数量", "批号", "有效期", "生产企业",
                                                 "供应商", "注册证号", "质量状况", "验收结论", "验收员"};
        QTest::newRow("splits") << "mnuD08" << "药品拆零记录" << "药品拆零记录表"
                                << QStringList{"日期", "品名", "剂型", "规格", "单位", "拆零数量", "生产企业", "批准文号",
                                               "批号", "有效期", "拆零数量", "拆零人"};
        QTest::newRow("prescriptions") << "mnuD09" << "处方销售登记表" << "处方药销售登记"
                                       << QStringList{"日期", "处方来源", "患者姓名", "医生", "联系方式", "药品名称", "规格",
                                                      "单位", "数量", "生产企业", "批号", "处方审核人", "调配员", "处方号"};
    }

    // Each register opens modally from its menu item with its caption, heading and columns.
    void windows()
    {
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(QStringList, titles);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        ScriptedPrompt prompts;
        bool ran = false;
        // The hook receives the dialog when it would open modally and returns Rejected instead of
        // waiting. The checks sit in an inner void lambda because QCOMPARE and QVERIFY return on
        // failure, which the int-returning hook cannot do.
        Modal::ScopedHook hook([&](QDialog *d) {
            // ran is set before any check, so a failure inside still shows that the dialog was
            // reached.
            ran = true;
            [&] {
                QCOMPARE(d->windowTitle(), caption);
                QCOMPARE(child<QLabel>(*d, "RzLabel1")->text(), heading);
                // Nothing to print or export before a query.
                QVERIFY(!child<QPushButton>(*d, "RzBitBtn2")->isEnabled());
                QVERIFY(!child<QPushButton>(*d, "RzBitBtn3")->isEnabled());
                child<QPushButton>(*d, "rzbitbtn1")->click();
                QVERIFY(prompts.texts().isEmpty());
                QAbstractItemModel *m = child<QTableView>(*d, "RzDBGrid1")->model();
                QStringList shown;
                // Hidden columns are skipped; the titles of the visible ones are collected in
                // model order.
                for (int c = 0; c < m->columnCount(); ++c)
                    if (!child<QTableView>(*d, "RzDBGrid1")->isColumnHidden(c))
                        shown << m->headerData(c, Qt::Horizontal).toString();
                QCOMPARE(shown, titles);
                // An empty register has nothing to print or export.
                QVERIFY(!child<QPushButton>(*d, "RzBitBtn2")->isEnabled());
                QVERIFY(!child<QPushButton>(*d, "RzBitBtn3")->isEnabled());
                // A register the database does not give names itself in Chinese; the
                // database's own text goes to the log only.
                QSqlQuery ddl;
                // Renaming goods makes the next query fail. The table is renamed back before the
                // prompt checks, so a failed comparison cannot leave it missing for later rows.
                QVERIFY2(ddl.exec(QStringLiteral("ALTER TABLE goods RENAME TO goods_away")), qPrintable(ddl.lastError().text()));
                child<QPushButton>(*d, "rzbitbtn1")->click();
                QVERIFY2(ddl.exec(QStringLiteral("ALTER TABLE goods_away RENAME TO goods")), qPrintable(ddl.lastError().text()));
                // The prompt is built from the caption and shown with the critical icon.
                QCOMPARE(prompts.texts(), QStringList{QStringLiteral("查询%1失败").arg(caption)});
                QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
            }();
            return int(QDialog::Rejected);
        });
        // The main window is created and the menus wired before the opener runs. unwireAll runs
        // after the dialog has returned.
        Tfmmain main;
        wireMenus();
        Windows::opener(menu)();
        Windows::unwireAll();
        // If ran is still false, the menu item opened no modal dialog.
        QVERIFY(ran);
    }

    // The acceptance window: "非药品" wants a category; a reversed range keeps the rows; the
    // rows export with their titles in row 3 and print with the range in the head.
    void acceptanceWindow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        acceptanceShop();
        ScriptedPrompt prompts;
        Tfmysjl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *from = child<QDateEdit>(w, "RzDateTimePicker1");
        auto *to = child<QDateEdit>(w, "RzDateTimePicker2");
        auto *run = child<QPushButton>(w, "rzbitbtn1");
        auto *grid = child<QTableView>(w, "RzDBGrid1");
        from->setDate(QDate(2026, 5, 10));
        to->setDate(QDate(2026, 5, 10));

        // With RzCheckBox1 checked and no category, the query prompts for one and leaves the grid
        // empty.
        w.RzCheckBox1()->setChecked(true);
        run->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("请输入类别编号（一级或二级）")});
        QCOMPARE(grid->model()->rowCount(), 0);
        // Category "02" in RzEdit5 finds the mask row and enables export.
        child<QLineEdit>(w, "RzEdit5")->setText(QStringLiteral("02"));
        prompts.clear();
        run->click();
        QVERIFY(prompts.texts().isEmpty());
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(child<QPushButton>(w, "RzBitBtn3")->isEnabled());

        // Unchecked, with no category, the query lists the domestic drug. Moving the end date to
        // 05-09 then reverses the range.
        w.RzCheckBox1()->setChecked(false);
        child<QLineEdit>(w, "RzEdit5")->clear();
        run->click();
        QCOMPARE(grid->model()->rowCount(), 1);
        to->setDate(QDate(2026, 5, 9));
        run->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("查询起始日期错误，请重新输入 ")});
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(child<QPushButton>(w, "RzBitBtn2")->isEnabled());

        QTemporaryDir dir;
        prompts.clear();
        // The queued path answers the save dialog that export opens.
        prompts.fileNames.enqueue(dir.filePath(QStringLiteral("ysjl.xlsx")));
        child<QPushButton>(w, "RzBitBtn3")->click();
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("ysjl.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        // The titles sit in row 3 and the data starts in row 4. A to P are the sixteen acceptance
        // titles, from 日期 to 验收员.
        QCOMPARE(x.sheets.first().value(QStringLiteral("A3")).toString(), QStringLiteral("日期"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("P3")).toString(), QStringLiteral("验收员"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("B4")).toString(), QStringLiteral("感冒灵"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("P4")).toString(), QStringLiteral("u1"));

        // Printing sets fmdy. Its reportData() is built with the shipped ysjl template and written
        // to a PDF, which is checked for a landscape page and the expected texts.
        child<QPushButton>(w, "RzBitBtn2")->click();
        QVERIFY(fmdy);
        const ReportData data = fmdy->reportData();
        delete fmdy;
        ReportDocument doc;
        QString error;
        QVERIFY2(ReportDocument::build(shippedTemplate(QStringLiteral("ysjl")), data, {}, &doc, &error), qPrintable(error));
        const QString pdf = dir.filePath(QStringLiteral("ysjl.pdf"));
        QVERIFY2(ReportOutput::writePdf(doc, pdf, &error), qPrintable(error));
        QVERIFY(PdfText::pageSize(pdf).width() > PdfText::pageSize(pdf).height());
        const QString text = PdfText::simplified(pdf);
        // The head carries the queried range, and the total reads 12.50 from the seeded 5 × 2.5.
        for (const char *s : {"药品（商品）验收记录", "日期：2026-05-10 至 2026-05-10", "感冒灵", "P01", "2028-06-30", "白云",
                              "国药准字Z1", "u1", "金额 12.50"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QStringLiteral(" not in ") + text));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM reportfile WHERE f_tplid = 'ysjl'")).toInt(), 1);
    }

    // A year's register is read as the grid scrolls; export, print and a title click still take
    // every row, not only those the grid has read so far.
    void longRegisterExportsAndPrintsEveryRow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const int lines = 600; // more than a grid reads at once
        const qint64 k = supplier(QStringLiteral("药材公司"));
        const qint64 rx = goods(QStringLiteral("阿莫西林"), QStringLiteral("药品"), QStringLiteral("0101"), QString(), 1);
        const qint64 stock = scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_qty, F_ksid) VALUES (?, 900, ?) "
                                                   "RETURNING F_id"), {rx, k}).toLongLong();
        exec(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_cfh) VALUES ('LS1', '2026-05-10', '赵店员', 'CF-1')"));
        // A recursive series from 1 to 600, matching lines, writes 600 lines on one stock row with
        // batches R1 to R600.
        exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_goodsproofno) "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                            "SELECT 'LS1', i, k.F_spid, k.F_id, 1, 'R' || i FROM n, singprof k WHERE k.F_id = ?"),
             {stock});

        ScriptedPrompt prompts;
        Tfmcfxs w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QDateEdit>(w, "RzDateTimePicker1")->setDate(QDate(2026, 5, 1));
        child<QDateEdit>(w, "RzDateTimePicker2")->setDate(QDate(2026, 5, 31));
        child<QPushButton>(w, "rzbitbtn1")->click();
        QVERIFY(prompts.texts().isEmpty());

        // Each after a fresh 查询, so none profits from another having read the rows.
        child<QPushButton>(w, "RzBitBtn2")->click();
        QVERIFY(fmdy);
        const ReportData data = fmdy->reportData();
        delete fmdy;
        // All 600 rows reach the print, the last with batch R600.
        QCOMPARE(data.rows.size(), lines);
        const int batch = data.columns.indexOf(QStringLiteral("f_goodsproofno"));
        QVERIFY(batch >= 0);
        QCOMPARE(data.rows.last().at(batch).toString(), QStringLiteral("R%1").arg(lines));

        child<QPushButton>(w, "rzbitbtn1")->click();
        QTemporaryDir dir;
        prompts.fileNames.enqueue(dir.filePath(QStringLiteral("cfdj.xlsx")));
        child<QPushButton>(w, "RzBitBtn3")->click();
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("cfdj.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &sheet = x.sheets.first();
        QCOMPARE(sheet.value(QStringLiteral("K3")).toString(), QStringLiteral("批号"));
        QCOMPARE(sheet.value(QStringLiteral("K4")).toString(), QStringLiteral("R1"));
        // Titles are in row 3, so 600 rows fill rows 4 to 603 and row 604 stays empty.
        QCOMPARE(sheet.value(QStringLiteral("K%1").arg(3 + lines)).toString(), QStringLiteral("R%1").arg(lines));
        QVERIFY(!sheet.value(QStringLiteral("K%1").arg(4 + lines)).isValid());

        child<QPushButton>(w, "rzbitbtn1")->click();
        auto *grid = child<QTableView>(w, "RzDBGrid1");
        // Emitting sectionClicked stands in for a click on the batch title. The row count must
        // then equal lines, so sorting took every row.
        emit grid->horizontalHeader()->sectionClicked(batch);
        QCOMPARE(grid->model()->rowCount(), lines);
        // A second click sorts descending; 打印 takes the rows in the order shown.
        emit grid->horizontalHeader()->sectionClicked(batch);
        child<QPushButton>(w, "RzBitBtn2")->click();
        QVERIFY(fmdy);
        const ReportData sorted = fmdy->reportData();
        delete fmdy;
        QCOMPARE(sorted.rows.size(), lines);
        QCOMPARE(sorted.rows.first().at(batch).toString(), QStringLiteral("R99")); // texts by their characters
        // R1 is a prefix of R10 to R199, so it sorts lowest and comes last when descending.
        QCOMPARE(sorted.rows.last().at(batch).toString(), QStringLiteral("R1"));
    }

    // Enter on a supplier's short code fills both boxes; an unknown text says so.
    void supplierLookup()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const AcceptanceShop s = acceptanceShop();
        supplier(QStringLiteral("另一公司"));
        ScriptedPrompt prompts;
        Tfmysjl w;
        // "药材" matches only 药材公司's short code here. Enter fills RzEdit3 with that supplier's id
        // and RzEdit4 with its name.
        w.RzEdit3()->setText(QStringLiteral("药材"));
        QTest::keyClick(w.RzEdit3(), Qt::Key_Return);
        QCOMPARE(w.RzEdit3()->text(), QString::number(s.supplier));
        QCOMPARE(w.RzEdit4()->text(), QStringLiteral("药材公司"));
        w.RzEdit3()->setText(QStringLiteral("没有这家"));
        QTest::keyClick(w.RzEdit3(), Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的单据")});

        // Several matches go through the pick list; its first row (lowest id) is taken.
        supplier(QStringLiteral("药材二厂"));
        // The hook answers the pick list by choosing its first row.
        Modal::ScopedHook hook(pickFirstRow());
        w.RzEdit3()->setText(QStringLiteral("药材"));
        // RzEdit4 is cleared so the check proves the second lookup filled it again.
        w.RzEdit4()->clear();
        QTest::keyClick(w.RzEdit3(), Qt::Key_Return);
        QCOMPARE(w.RzEdit3()->text(), QString::number(s.supplier));
        QCOMPARE(w.RzEdit4()->text(), QStringLiteral("药材公司"));
    }
};

#include "gsprecords_test.moc"

PHARMA_TEST(GspRecordsTest, BothEngines)
