/*
 * Checks that each pick-list lookup offers the expected column titles in the expected order.
 * statements runs the SQL that a store builds and reads the result's field names, leaving out
 * those the pick marks hidden. windows builds a real window, optionally presses its 新增 button,
 * types into a named line edit and presses Enter. A modal hook then records the Tfxd dialog's
 * PickMode and its visible header titles, and rejects the dialog. init seeds two suppliers and two
 * goods whose names and codes share a prefix, and cleanup deletes the database.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/dataset.h"
#include "app/pmain.h"
#include "app/xd.h"
#include "document/acceptance.h"
#include "document/documentkind.h"
#include "document/documentlookups.h"
#include "document/goodspairs.h"
#include "document/priceadjustmentsheet.h"
#include "document/pricecorrection.h"
#include "document/purchaseplan.h"
#include "document/purchasereturn.h"
#include "document/qualitysheets.h"
#include "document/settlement.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/core/membersearch.h"
#include "refdata/pks.h"
#include "refdata/pspxx.h"
#include "reports/pjhbb.h"
#include "reports/pkcyeb.h"
#include "reports/pksjh.h"
#include "reports/psp.h"
#include "reports/pspflb.h"
#include "reports/pspjh.h"
#include "reports/pspjxc.h"
#include "reports/psplx.h"
#include "reports/pysjl.h"
#include "retail/core/counterlookup.h"
#include "retail/core/prescriptionstore.h"
#include "retail/core/reservation.h"
#include "retail/core/shortageregister.h"
#include "refdata/core/goodssearch.h"
#include "stock/core/openlines.h"
#include "stock/core/packsplit.h"
#include "stock/core/stockcount.h"
#include "stock/pcgjh.h"
#include "stock/pjhbj.h"
#include "stock/pjhjs.h"
#include "stock/pjhjsdx.h"
#include "stock/pjhthd.h"
#include "stock/pjhysd.h"
#include "stock/pkcjycx.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using namespace docfixture;

namespace {

// These title lists are shared by several windows rows. QCOMPARE on QStringList checks both length
// and order, so a reordered or extra column fails every row that uses a list.
const QStringList kShortPartner{"编号", "名称", "简码", "地址", "联系人"};
const QStringList kPartnerContacts{"编号", "名称", "电话", "地址", "联系人", "简码"};
const QStringList kPartnerWithType{"编号", "名称", "简码", "地址", "联系人", "客商类型", "邮政编码"};
const QStringList kMemberSale{"编号", "名称", "卡号", "地址", "邮政编码", "电话", "消费金额"};

// The column titles a statement gives the pick list, without those it keeps hidden.
QStringList titlesOf(const PickQuery &pick)
{
    // The query runs on the default connection. Values are bound positionally in the order
    // pick.values holds them, so that order must match the placeholders in pick.text.
    QSqlQuery q;
    q.prepare(pick.text);
    for (const QVariant &v : pick.values)
        q.addBindValue(v);
    // qFatal stops the whole test run instead of failing one row, so a broken statement can never
    // pass as an empty title list.
    if (!q.exec())
        qFatal("pick: %s: %s", qPrintable(pick.text), qPrintable(q.lastError().text()));
    // Titles come from the result's field names, not from its rows. A field is dropped only when
    // its name exactly matches an entry in pick.hidden.
    QStringList out;
    for (int i = 0; i < q.record().count(); ++i)
        if (!pick.hidden.contains(q.record().fieldName(i)))
            out << q.record().fieldName(i);
    return out;
}

// The source lookups in statements_data receive a head that carries only the seeded supplier id;
// every other field keeps its default.
DocumentHead headOf(qint64 supplier)
{
    DocumentHead h;
    h.partnerId = supplier;
    return h;
}

// What a window's pick list showed: its mode and its visible column titles.
struct Shown {
    QString mode;
    QStringList titles;
};

// For a Tfxd dialog, the hook stores the mode and appends the header text of every non-hidden
// column, in model order. Any dialog is then rejected, so nothing is written back and keyClick
// returns. A second Tfxd within one hook span would append more titles and fail the comparison.
Modal::Hook capture(Shown *shown)
{
    return [shown](QDialog *d) {
        if (auto *xd = qobject_cast<Tfxd *>(d)) {
            shown->mode = xd->PickMode;
            const QTableView *grid = xd->grid();
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    shown->titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        return int(QDialog::Rejected);
    };
}

using Make = std::function<QWidget *()>;
// Construction is deferred so each window is built inside windows(), after init has seeded the
// database and after Tfmmain exists. The cast lets every row share the single Make column type.
template <class T>
Make make()
{
    return [] { return static_cast<QWidget *>(new T); };
}

} // namespace

// These declarations let QTest data columns carry the window factory and the pick-building
// functions.
Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(std::function<PickQuery()>)

// Every pick-list mode shows the columns its window promises, with these titles in this order;
// the write-back reads the same titles.
class PickColumnsTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // init's loop overwrites this field on each insert, so it ends up holding the id of the second
    // supplier, yy2.
    qint64 mSupplier = 0;

private slots:
    void init()
    {
        // QTest calls init and cleanup around every data row, so each row gets its own
        // TestDatabase object.
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        // The session user is set before any window or store reads it during the row.
        Session::current().user = QStringLiteral("admin");
        // Two of each, so a lookup opens the pick list.
        for (const char *code : {"yy1", "yy2"})
            mSupplier = scalar(QStringLiteral("INSERT INTO client (F_clientname, F_simplename, F_clientno, F_kslx) "
                                              "VALUES (?, ?, '01', 0) RETURNING F_ksid"),
                               {QStringLiteral("医药") + QLatin1String(code), QLatin1String(code)})
                            .toLongLong();
        // Typing "ab" matches both goods codes, ab1 and ab2, and typing "yy" matches both
        // suppliers, yy1 and yy2. With two candidates the lookup cannot settle on one row by
        // itself.
        addGoods(QStringLiteral("阿莫西林"), QStringLiteral("ab1"), 2, 5);
        addGoods(QStringLiteral("阿司匹林"), QStringLiteral("ab2"), 3, 6);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Statements built by the stores the windows call.
    void statements_data()
    {
        QTest::addColumn<std::function<PickQuery()>>("pick");
        QTest::addColumn<QStringList>("titles");
        using P = std::function<PickQuery()>;
        const QString none;
        // Each row wraps its store call in a lambda, so the statement is built during
        // statements(), after init, with an empty filter string.
        QTest::newRow("spjj") << P([] { return GoodsPairs::findGoods(QString()).pick; })
                              << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "参考价"};
        QTest::newRow("yyhy") << P([] {
            return MemberSearch::pick(QString(), MemberSearch::Scope::All,
                                      QStringLiteral("cardno AS 编号, name AS 名称, phone AS 电话, address AS 地址"));
        }) << QStringList{"编号", "名称", "电话", "地址"};
        QTest::newRow("lskp") << P([] {
            PickQuery p;
            p.text = CounterLookup(QStringLiteral("0")).pickSql(QString(), &p.values);
            return p;
        }) << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "零售价", "会员价", "单笔限售", "静货架"};
        // One row covers several windows that share MemberSearch::salePickColumns() over active
        // cards.
        QTest::newRow("lshy cxmk lshyyd") << P([] {
            return MemberSearch::pick(QString(), MemberSearch::Scope::ActiveCards, MemberSearch::salePickColumns());
        }) << kMemberSale;
        QTest::newRow("qhdj") << P([] {
            return GoodsSearch().pick(QString(), ShortageRegister::pickColumns());
        }) << QStringList{"编号", "名称", "规格", "产地", "单位", "进价", "数量", "简码"};
        QTest::newRow("cfgl") << P([] { return PrescriptionStore::findGoods(QString()).pick; })
                              << QStringList{"编号", "名称", "规格", "产地", "单位", "简码", "零售价", "会员价", "数量"};
        QTest::newRow("lsydsp") << P([] { return Reservation::findGoods(QString()).pick; })
                                << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "零售价", "会员价", "单笔限售"};
        QTest::newRow("buyers") << P([] { return DocumentLookups::buyers(QString()).pick; })
                                << QStringList{"编号", "名称", "简码", "地址", "电话"};
        // The document-kind hooks are called with the default database, the same connection
        // titlesOf executes on.
        QTest::newRow("jhys") << P([] { return Acceptance::kind().hooks.goodsLookup(QString(), QSqlDatabase::database()).pick; })
                              << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "参考价", "零售价", "批文"};
        QTest::newRow("JHsp") << P([] { return PurchasePlan::kind().hooks.goodsLookup(QString(), QSqlDatabase::database()).pick; })
                              << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "参考价"};
        // The lambda captures this so that it reads mSupplier when the row runs, not when the
        // table is built.
        QTest::newRow("jhth") << P([this] {
            return PurchaseReturn::kind().hooks.sourceLookup(headOf(mSupplier), QString(), QSqlDatabase::database()).pick;
        }) << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "进价", "批号", "有效期", "库存id", "入库日期", "货位"};
        QTest::newRow("jhbj") << P([this] {
            return PriceCorrection::kind().hooks.sourceLookup(headOf(mSupplier), QString(), QSqlDatabase::database()).pick;
        }) << QStringList{"日期", "供应商id", "编号", "名称", "规格", "产地", "单位", "数量", "进价", "批号", "有效期", "货位",
                          "单号", "库存id"};
        // OpenLines::find takes the supplier id as text. The Consignment shape in the next row
        // yields a different column set and order from the default shape.
        QTest::newRow("jhjs") << P([this] { return OpenLines::find(QString::number(mSupplier), QString()).pick; })
                              << QStringList{"日期", "编号", "名称", "规格", "产地", "单位", "数量", "价格", "金额", "批号",
                                             "有效期", "货位", "单号", "库存ID", "已结算", "已冲账"};
        QTest::newRow("jhjsdx") << P([this] {
            return OpenLines::find(QString::number(mSupplier), QString(), OpenLines::Shape::Consignment).pick;
        }) << QStringList{"日期", "名称", "编号", "规格", "单位", "产地", "数量", "库存", "已结数量", "价格", "金额", "批号",
                          "有效期", "单号", "库存ID", "已结算", "已冲账"};
        // The insert runs inside the lambda, just before the lookup, and gives every goods row a
        // stock place at 'A区' with quantity 1.
        QTest::newRow("pdgl") << P([] {
            exec(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty) SELECT F_spid, 'A区', 1 FROM goods"));
            return StockCount::lookup(QString(), QStringLiteral("A区"), QString()).pick;
        }) << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "零售价", "货架", "进价", "批号", "效期", "库存编号",
                          "供应商id"};
        QTest::newRow("dbgl") << P([] { return DocumentLookups::stockRowsAt(QString(), QStringLiteral("A区")).pick; })
                              << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "零售价", "进价", "批号", "效期",
                                             "库存编号", "供应商id"};
        QTest::newRow("spcl") << P([] { return PackSplit::sourceGoods(QString()).pick; })
                              << QStringList{"编号", "名称", "简码", "规格", "单位", "产地", "数量"};
        QTest::newRow("spcl1") << P([] { return PackSplit::targetGoods(QString()).pick; })
                               << QStringList{"编号", "名称", "简码", "规格", "单位", "产地", "数量"};
        QTest::newRow("sptj") << P([] {
            return PriceAdjustmentSheet::kind().hooks.goodsLookup(QString(), QSqlDatabase::database()).pick;
        }) << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "零售价", "会员价"};
        QTest::newRow("spyh") << P([] {
            QualitySheets::MaintenanceFilter f;
            f.location = QStringLiteral("A区");
            // A single assignment sets both since and sheetDate to the same date string.
            f.since = f.sheetDate = QStringLiteral("2026-12-01");
            return QualitySheets::maintenancePick(f);
        }) << QStringList{"编号", "名称", "规格", "产地", "单位", "数量", "入库日期", "进价", "货架", "批号", "效期",
                          "库存编号", "供应商id"};
    }
    void statements()
    {
        QFETCH(std::function<PickQuery()>, pick);
        QFETCH(QStringList, titles);
        // The lambda is called here, so any seeding it does runs inside the test; the titles are
        // then compared element by element.
        QCOMPARE(titlesOf(pick()), titles);
    }

    // Lookups run by the windows themselves: the text typed, Enter, and the pick list as shown.
    void windows_data()
    {
        QTest::addColumn<Make>("window");
        QTest::addColumn<QString>("newButton"); // pressed first (新增), or empty
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("titles");
        const QString none;
        const QString add = QStringLiteral("RzToolButton1");
        QTest::newRow("sp") << make<Tfmspxx>() << none << "RzEdit1" << "ab" << "sp"
                            << QStringList{"编号", "名称", "规格", "产地", "单位", "简码", "零售价", "会员价", "数量"};
        QTest::newRow("ks") << make<Tfmks>() << none << "RzEdit1" << "yy" << "ks" << kPartnerContacts;
        QTest::newRow("jhysks") << make<Tfmjhysd>() << add << "RzEdit2" << "yy" << "jhysks" << kPartnerWithType;
        QTest::newRow("JHks") << make<Tfmcgjh>() << add << "RzEdit2" << "yy" << "JHks" << kPartnerWithType;
        QTest::newRow("jhthks") << make<Tfmjhthd>() << add << "RzEdit2" << "yy" << "jhthks" << kShortPartner;
        QTest::newRow("jhbjks") << make<Tfmjhbj>() << add << "RzEdit2" << "yy" << "jhbjks" << kShortPartner;
        QTest::newRow("jhjsks") << make<Tfmjhjs>() << add << "RzEdit2" << "yy" << "jhjsks" << kShortPartner;
        QTest::newRow("jhjsksdx") << make<Tfmjhjsdx>() << add << "RzEdit2" << "yy" << "jhjsksdx" << kShortPartner;
        QTest::newRow("kcjyks") << make<Tfmkcjycx>() << none << "RzEdit3" << "yy" << "kcjyks" << kShortPartner;
        QTest::newRow("ysjlks") << make<Tfmysjl>() << none << "RzEdit3" << "yy" << "ysjlks" << kShortPartner;
        QTest::newRow("2") << make<Tfmsp>() << none << "Edit1" << "ab" << "2"
                           << QStringList{"编号", "名称", "规格", "单位", "产地", "数量", "零售价"};
        QTest::newRow("flxs") << make<Tfmspflb>() << none << "RzEdit1" << "yy" << "flxs" << kShortPartner;
        QTest::newRow("kcyeb") << make<Tfmkcyeb>() << none << "RzEdit3" << "ab" << "kcyeb"
                               << QStringList{"编号", "名称", "简码", "规格", "单位", "产地", "数量"};
        QTest::newRow("splxsp") << make<Tfmsplx>() << none << "RzEdit3" << "ab" << "splxsp"
                                << QStringList{"编号", "名称", "简码", "规格", "单位", "产地", "数量", "零售价", "会员价"};
        QTest::newRow("ksjh") << make<TFmksjh>() << none << "Edit1" << "yy" << "ksjh" << kPartnerContacts;
        QTest::newRow("spjh") << make<TFmspjh>() << none << "Edit1" << "ab" << "spjh"
                              << QStringList{"编号", "名称", "规格", "产地", "单位", "简码"};
        QTest::newRow("jhbb") << make<Tfmjhbb>() << none << "RzEdit1" << "yy" << "jhbb" << kShortPartner;
        QTest::newRow("jxcks") << make<Tfmspjxc>() << none << "RzEdit3" << "yy" << "jxcks" << kShortPartner;
    }
    void windows()
    {
        // The Make value is called below to build a fresh window for this row.
        QFETCH(Make, window);
        QFETCH(QString, newButton);
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, mode);
        QFETCH(QStringList, titles);
        ScriptedPrompt prompts;
        // The main form is declared before the window's unique_ptr, so the window is destroyed
        // first, while the main form still exists.
        Tfmmain main;
        std::unique_ptr<QWidget> w(window());
        w->show();
        // The button is pressed before the hook is installed, so a dialog it opens is not
        // captured; only the lookup's dialog is.
        if (!newButton.isEmpty())
            w->findChild<QAbstractButton *>(newButton)->click();
        Shown shown;
        // The hook is installed only around the Enter key and is cleared right after. Later
        // dialogs, such as those opened during teardown, are neither recorded nor rejected by it.
        Modal::setHook(capture(&shown));
        auto *e = w->findChild<QLineEdit *>(edit);
        QVERIFY(e);
        e->setText(typed);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        Modal::setHook({});
        // Any prompt raised during the row fails it, and the failure message joins all prompt
        // texts with '|'.
        QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(u'|')));
        // The recorded mode must equal the row's expected mode string, for example "jhysks" for
        // Tfmjhysd after 新增 and "yy" typed into RzEdit2.
        QCOMPARE(shown.mode, mode);
        QCOMPARE(shown.titles, titles);
    }
};

#include "pickcolumns_test.moc"

PHARMA_TEST(PickColumnsTest, BothEngines)
