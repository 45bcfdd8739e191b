/*
 * Tests the stock limit warning window (Tfmxe) and the slow-mover query window (Tfmkcjycx), each
 * opened from its menu item on a main window with the menus wired. Each window runs modally, so a
 * Modal::ScopedHook receives it and drives its buttons. That work sits in an immediately invoked
 * lambda because QCOMPARE and QVERIFY return from the enclosing function, which here must return
 * an int. Exports go into a QTemporaryDir under a name queued in the ScriptedPrompt, and readXlsx
 * reads them back once the window has closed.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/dataset.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "app/xd.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/pkcjycx.h"
#include "stock/pkcxe.h"
#include "wiring/menuwiring.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace docfixture;

// The limit warning and the slow-mover query, opened from their menu items and driven by
// their buttons.
class StockWatchWindowsTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;

    template <class T>
    static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    // Collects one field's value from every row as a string, in row order; an empty dataset gives
    // an empty list, which joins to an empty string.
    static QStringList column(DataSet *ds, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < ds->rowCount(); ++r)
            out << ds->value(r, field).toString();
        return out;
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // The radio and the box take effect at 查询; 导出 does nothing before it and works once.
    void limitWarning()
    {
        // Two goods go in, with the third value bound to both f_lowqty and f_highqty: A holds 5
        // with limits of 10, and E holds 3 with limits of 0.
        for (const QVariantList &g : {QVariantList{"A", 5, 10}, QVariantList{"E", 3, 0}})
            exec(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_qty, f_lowqty, f_highqty) VALUES (3, ?, ?, ?, ?)"),
                 {g[0], g[1], g[2], g[2]});
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        Tfmmain main;
        wireMenus();
        QStringList seen;
        // Each modal dialog reaches this hook; anything that is not the limit window is rejected.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *w = qobject_cast<Tfmxe *>(d);
            if (!w)
                return int(QDialog::Rejected);
            [&] {
                QCOMPARE(w->windowTitle(), QStringLiteral("库存限额预警"));
                auto *exportButton = child<QPushButton>(*w, "RzBitBtn3");
                // An export before any query leaves the button enabled and shows no prompt.
                QTest::keyClick(exportButton, Qt::Key_Space);
                QVERIFY(exportButton->isEnabled());
                QVERIFY(prompts.texts().isEmpty());
                child<QRadioButton>(*w, "RzRadioGroup1Item1")->setChecked(true);
                // Checking the radio alone runs no query, so the result set is still empty.
                QCOMPARE(w->ADOQuery1()->rowCount(), 0);
                child<QPushButton>(*w, "RzBitBtn2")->click();
                // The three queries are expected to list E with radio item 1, nothing once the
                // check box is set, and A with radio item 0.
                seen << column(w->ADOQuery1(), QStringLiteral("F_GoodsName")).join(u',');
                child<QCheckBox>(*w, "RzCheckBox1")->setChecked(true);
                child<QPushButton>(*w, "RzBitBtn2")->click();
                seen << column(w->ADOQuery1(), QStringLiteral("F_GoodsName")).join(u',');
                child<QRadioButton>(*w, "RzRadioGroup1Item0")->setChecked(true);
                child<QPushButton>(*w, "RzBitBtn2")->click();
                seen << column(w->ADOQuery1(), QStringLiteral("F_GoodsName")).join(u',');
                // This is the name that the export's file prompt is answered with.
                prompts.fileNames << dir.filePath(QStringLiteral("limits.xlsx"));
                exportButton->click();
                // After one export the button turns itself off.
                QVERIFY(!exportButton->isEnabled());
                child<QPushButton>(*w, "RzBitBtn1")->click();
            }();
            // The dialog's own result, as RzBitBtn1 left it, is what the hook returns.
            return d->result();
        });
        // opener returns a callable; calling it opens the window, which then runs through the hook
        // above.
        Windows::opener(QStringLiteral("mnuC06"))();
        Windows::unwireAll();
        QCOMPARE(seen, QStringList({QStringLiteral("E"), QString(), QStringLiteral("A")}));
        // Once it has closed, the window's global pointer is expected to be null.
        QVERIFY(fmxe.isNull());
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("limits.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.sheets.first().value(QStringLiteral("B3")).toString(), QStringLiteral("名称"));
        // Row 3 holds the titles and row 4 the first data row, A.
        QCOMPARE(x.sheets.first().value(QStringLiteral("B4")).toString(), QStringLiteral("A"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("F4")).toString(), QStringLiteral("10"));
    }

    // Received 90 days ago, listed with what came in and what went; the supplier chosen from
    // the pick list filters; the export reads back.
    void slowMovers()
    {
        // Today comes from the server's date, so the 90- and 91-day offsets are counted the same
        // way the query counts them.
        const QDate today = QDate::fromString(ServerDateText(), QStringLiteral("yyyy-MM-dd"));
        // Both suppliers' simple names contain "yy", so typing "yy" later offers both, and the
        // first one offered, s1, is picked.
        const qint64 s1 = scalar(QStringLiteral("INSERT INTO client (F_clientno, F_clientname, F_simplename) "
                                                "VALUES ('01', '华北药业', 'hbyy') RETURNING F_ksid")).toLongLong();
        const qint64 s2 = scalar(QStringLiteral("INSERT INTO client (F_clientno, F_clientname, F_simplename) "
                                                "VALUES ('01', '华南药业', 'hnyy') RETURNING F_ksid")).toLongLong();
        const qint64 g = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 1);
        // This row was received exactly 90 days ago, with 4 left on hand, and is tied to receipt
        // YS1 from s1.
        const qint64 row = scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_jrdate, F_ksid, "
                                                 "F_proofno) VALUES (?, '01', 4, 2.5, ?, ?, 'YS1') RETURNING F_id"),
                                  {g, today.addDays(-90).toString(QStringLiteral("yyyy-MM-dd")), s1}).toLongLong();
        // The receipt line of 10 for that row gives F_Qty_1 of 10; the expected XL of 6 equals 10
        // received less the 4 on hand.
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_kcid) VALUES ('YS1', 1, ?, 10, ?)"), {g, row});
        // A second row, 91 days old and from s2, makes both rows match the default 90 days but
        // only one match supplier s1.
        exec(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_jrdate, F_ksid) VALUES (?, '02', 1, ?, ?)"),
             {g, today.addDays(-91).toString(QStringLiteral("yyyy-MM-dd")), s2});

        ScriptedPrompt prompts;
        QTemporaryDir dir;
        Tfmmain main;
        wireMenus();
        QString pickedMode;
        Modal::ScopedHook hook([&](QDialog *d) {
            // The pick dialog records its mode, selects its first row and confirms, as a user
            // picking it would.
            if (auto *xd = qobject_cast<Tfxd *>(d)) {
                pickedMode = xd->PickMode;
                xd->grid()->setCurrentIndex(xd->grid()->model()->index(0, 0));
                xd->RzBitBtn1Click();
                return d->result();
            }
            auto *w = qobject_cast<Tfmkcjycx *>(d);
            if (!w)
                return int(QDialog::Rejected);
            [&] {
                auto *query = child<QPushButton>(*w, "rzbitbtn1");
                auto *print = child<QPushButton>(*w, "RzBitBtn2");
                auto *exportButton = child<QPushButton>(*w, "RzBitBtn3");
                QCOMPARE(child<QSpinBox>(*w, "RzNumericEdit1")->value(), 90);
                // Before a query, export and print are both off; the query turns on export only.
                QVERIFY(!exportButton->isEnabled() && !print->isEnabled());
                query->click();
                QCOMPARE(w->ADOQuery1()->rowCount(), 2);
                QVERIFY(exportButton->isEnabled() && !print->isEnabled());

                auto *supplier = child<QLineEdit>(*w, "RzEdit3");
                supplier->setText(QStringLiteral("nobody"));
                QTest::keyClick(supplier, Qt::Key_Return);
                // A text that matches no supplier brings up this message.
                QCOMPARE(prompts.lastText(), QStringLiteral("没有符合条件的单据"));
                supplier->setText(QStringLiteral("yy"));
                QTest::keyClick(supplier, Qt::Key_Return);
                QCOMPARE(pickedMode, QStringLiteral("kcjyks"));
                // The pick fills RzEdit3 with the supplier's id and RzEdit4 with its name.
                QCOMPARE(supplier->text(), QString::number(s1));
                QCOMPARE(child<QLineEdit>(*w, "RzEdit4")->text(), QStringLiteral("华北药业"));
                query->click();
                // Filtering to s1 leaves only the 90-day row.
                QCOMPARE(w->ADOQuery1()->rowCount(), 1);
                QCOMPARE(w->ADOQuery1()->value(0, QStringLiteral("F_Qty_1")).toDouble(), 10.0);
                QCOMPARE(w->ADOQuery1()->value(0, QStringLiteral("XL")).toDouble(), 6.0);
                prompts.fileNames << dir.filePath(QStringLiteral("slow.xlsx"));
                // The file is written here, before the 91-day query, so it holds the single
                // filtered row.
                exportButton->click();

                child<QSpinBox>(*w, "RzNumericEdit1")->setValue(91);
                query->click();
                // At 91 days the s1 row is too recent, and the other row is still filtered out by
                // supplier, so nothing matches.
                QCOMPARE(w->ADOQuery1()->rowCount(), 0);
                QVERIFY(exportButton->isEnabled()); // an empty result still exports its titles
            }();
            // Unlike the limit test, this hook returns Accepted whatever the window did.
            return int(QDialog::Accepted);
        });
        Windows::opener(QStringLiteral("mnuAAA"))();
        Windows::unwireAll();
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("slow.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        const auto &sheet = x.sheets.first();
        // H3 is the received column's title, and row 4 carries the row's 10 received, 6 gone and
        // supplier name.
        QCOMPARE(sheet.value(QStringLiteral("H3")).toString(), QStringLiteral("进货"));
        QCOMPARE(sheet.value(QStringLiteral("C4")).toString(), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(sheet.value(QStringLiteral("H4")).toDouble(), 10.0);
        QCOMPARE(sheet.value(QStringLiteral("I4")).toDouble(), 6.0);
        QCOMPARE(sheet.value(QStringLiteral("N4")).toString(), QStringLiteral("华北药业"));
    }
};

#include "stockwatch_windows_test.moc"

PHARMA_TEST(StockWatchWindowsTest, BothEngines)
