/*
 * Drives the goods editor dialog Tfmspbj through scripted widget steps and checks what it shows,
 * what it asks and what it writes to the goods table. Each test opens a TestDatabase, seeds the
 * catalogue and installs a ScriptedPrompt that records every message. newGoods or editGoods then
 * opens the editor, and a Modal hook runs the test's steps on the live dialog in place of a user.
 * The tests then compare the dialog result, the recorded prompt texts and column values read back
 * with goodsValue or countRows. One test points the global fmspxx at an open catalogue window, and
 * cleanup clears it after every test.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/core/goodsgrid.h"
#include "refdata/pspbj.h"
#include "refdata/pspxx.h"

#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <functional>

using namespace shop;
using namespace drive;

namespace {

// Reads a field by object name and handles both widget kinds the editor uses: an editable combo
// box wins if one has the name, otherwise the name must be a QLineEdit.
QString text(QDialog *d, const char *name)
{
    if (auto *box = d->findChild<QComboBox *>(QString::fromLatin1(name)))
        return box->currentText();
    return field<QLineEdit>(d, name)->text();
}

// Writes a field's text the way text() reads it. For a combo box it sets the edit text, not the
// current index, so a value not in the list can be typed.
void setText(QDialog *d, const char *name, const QString &value)
{
    if (auto *box = d->findChild<QComboBox *>(QString::fromLatin1(name)))
        box->setEditText(value);
    else
        field<QLineEdit>(d, name)->setText(value);
}

// RzBitBtn1 is the editor's OK button. Clicking it runs validation and the save, and the tests
// then read the outcome from resultOf and the prompts.
void confirm(QDialog *d)
{
    field<QPushButton>(d, "RzBitBtn1")->click();
}

// Runs the editor through Modal::exec with `steps` acting on it; returns the editor's result.
int runEditor(const std::function<int()> &open, const std::function<void(QDialog *)> &steps)
{
    // The hook takes the place of the modal loop: it runs the test's steps on the dialog and then
    // reports the dialog's own result, so a step that never accepts or rejects leaves whatever
    // result the editor set.
    Modal::ScopedHook hook([&](QDialog *d) {
        steps(d);
        return resultOf(d);
    });
    // Steps run inside this call, while the editor is open. Lambdas passed as steps must therefore
    // capture by reference the locals they fill.
    return open();
}

int editGoods(qint64 id, const std::function<void(QDialog *)> &steps)
{
    // The id is passed to the editor as its decimal text, as the edit entry point takes a string
    // key.
    return runEditor([id] { return Tfmspbj::editGoods(QString::number(id)); }, steps);
}

int newGoods(const std::function<void(QDialog *)> &steps, const GoodsPrefillTexts &prefill = {})
{
    // "0102" is the class code the new goods are filed under. It shows in RzLabel2 and is saved as
    // F_goodsno.
    return runEditor([&] { return Tfmspbj::newGoods(QStringLiteral("0102"), prefill); }, steps);
}

// Returns the highest F_spid among goods with bz = 3, which the tests take to be the row just
// added. It returns 0 when the query yields no row or a NULL maximum.
qint64 lastGoodsId()
{
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT MAX(F_spid) FROM goods WHERE bz = 3"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

// Every test uses a fresh TestDatabase and is skipped through REQUIRE_DB when no database is
// available. seedCatalogue's five bz = 3 goods are the baseline the row counts below check
// against.
class GoodsEditorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function. prefilledNewItemAndTheOpenCatalogue points fmspxx at a
    // window on its stack, so it must not outlive that test.
    void cleanup() { fmspxx = nullptr; }

    void newItemWithTypeAndNameOnly()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        QString title;
        bool idReadOnly = false;
        QString focused;
        // Checks the defaults a new item opens with: pack count 0, point factor 1, retail price 0
        // and the points box ticked. It then fills only the two required fields.
        const int result = newGoods([&](QDialog *d) {
            title = d->windowTitle();
            idReadOnly = field<QLineEdit>(d, "RzEdit1")->isReadOnly();
            // Focus is only meaningful once the dialog is shown and active, so an inactive dialog
            // leaves focused empty and the focus check below fails.
            focused = showActive(d) && QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QCOMPARE(field<QLabel>(d, "RzLabel2")->text(), QStringLiteral("0102"));
            QCOMPARE(text(d, "RzEdit8"), QStringLiteral("0"));
            QCOMPARE(text(d, "RzEdit18"), QStringLiteral("1"));
            QCOMPARE(text(d, "RzEdit22"), QStringLiteral("0"));
            QVERIFY(field<QCheckBox>(d, "RzCheckBox5")->isChecked());
            setText(d, "RzComboBox1", QStringLiteral("药品"));
            setText(d, "RzEdit2", QStringLiteral("连花清瘟胶囊"));
            confirm(d);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(title, QStringLiteral("商品编辑："));
        QVERIFY(idReadOnly);
        QCOMPARE(focused, QStringLiteral("RzComboBox1"));
        // The only prompt on a successful save is the update message. No confirmation is asked
        // first.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("数据更新成功")});

        const qint64 id = lastGoodsId();
        QCOMPARE(goodsValue(id, QStringLiteral("F_goodsname")).toString(), QStringLiteral("连花清瘟胶囊"));
        QCOMPARE(goodsValue(id, QStringLiteral("splx")).toString(), QStringLiteral("药品"));
        QCOMPARE(goodsValue(id, QStringLiteral("bz")).toInt(), 3);
        QCOMPARE(goodsValue(id, QStringLiteral("F_goodsno")).toString(), QStringLiteral("0102"));
        QCOMPARE(goodsValue(id, QStringLiteral("f_piceunitnum")).toString(), QStringLiteral("0"));
        QCOMPARE(goodsValue(id, QStringLiteral("F_qty")).toDouble(), 0.0);
        QCOMPARE(goodsValue(id, QStringLiteral("f_discount")).toDouble(), 1.0);
        QCOMPARE(goodsValue(id, QStringLiteral("f_editflag")).toInt(), 1);
        // Every numeric column left untouched is written as 0, not NULL, so sums and comparisons
        // over new rows need no NULL handling.
        for (const char *column : {"f_dbsl", "f_buyprice", "F_hyj", "f_saleprice1", "f_saleprice2", "f_saleprice3",
                                   "f_saleprice4", "f_saleprice5", "f_saleprice6", "f_saleprice7", "f_saleprice8",
                                   "f_lowqty", "f_highqty", "f_storekeepflag", "f_dtc", "f_tgflag", "f_tsflag"}) {
            const QVariant v = goodsValue(id, QString::fromLatin1(column));
            QVERIFY2(!v.isNull() && v.toDouble() == 0.0, column);
        }
        // F_goodsentry is the one checked column the save leaves NULL.
        QVERIFY(goodsValue(id, QStringLiteral("F_goodsentry")).isNull());
    }

    void prefilledNewItemAndTheOpenCatalogue()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx catalogue;
        // With fmspxx set, the editor refreshes the open catalogue after saving. The grid checks
        // at the end depend on this assignment.
        fmspxx = &catalogue;
        catalogue.show();
        // The eight prefill texts map in order to the name, spec, unit, origin, maker, file
        // number, dosage form and storage fields checked below.
        const GoodsPrefillTexts prefill{QStringLiteral("板蓝根颗粒"), QStringLiteral("5g*20袋"), QStringLiteral("袋"),
                                        QStringLiteral("广州"), QStringLiteral("白云山"), QStringLiteral("国药准字Z009"),
                                        QStringLiteral("颗粒剂"), QStringLiteral("干燥")};
        newGoods(
            [&](QDialog *d) {
                QCOMPARE(text(d, "RzEdit2"), prefill.goodsname);
                QCOMPARE(text(d, "RzEdit4"), prefill.goodstyle);
                QCOMPARE(text(d, "RzComboBox2"), prefill.goodsunit);
                QCOMPARE(text(d, "RzComboBox3"), prefill.goodsarea);
                QCOMPARE(text(d, "RzEdit5"), prefill.produceowner);
                QCOMPARE(text(d, "RzEdit10"), prefill.fileno);
                QCOMPARE(text(d, "RzComboBox5"), prefill.drugform);
                QCOMPARE(text(d, "RzEdit12"), prefill.ccway);
                // The short code RzEdit3 stays empty even though a name is prefilled. It is only
                // derived when the name field is left, as shortCodeFromTheName shows.
                QVERIFY(text(d, "RzEdit3").isEmpty());
                setText(d, "RzComboBox1", QStringLiteral("药品"));
                confirm(d);
            },
            prefill);
        const qint64 id = lastGoodsId();
        QCOMPARE(goodsValue(id, QStringLiteral("f_goodstyle")).toString(), QStringLiteral("5g*20袋"));
        QCOMPARE(goodsValue(id, QStringLiteral("F_drugform")).toString(), QStringLiteral("颗粒剂"));
        // The open catalogue lists the new goods and stands on it.
        auto *grid = field<QTableView>(&catalogue, "RzDBGrid1");
        // Six rows: the five seeded goods plus the one just added.
        QCOMPARE(catalogue.ADOQuery2()->rowCount(), 6);
        QCOMPARE(catalogue.ADOQuery2()->idAt(grid->currentIndex().row()), id);
    }

    // Each row leaves out one of the two required fields. Only the first missing field is
    // reported, one message per refused save.
    void typeAndNameAreRequired_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("no type") << QString() << QStringLiteral("新药") << QStringLiteral("请输入商品类型");
        QTest::newRow("no name") << QStringLiteral("非药品") << QString() << QStringLiteral("请输入商品名称");
    }
    void typeAndNameAreRequired()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        bool enabledAgain = false;
        const int result = newGoods([&](QDialog *d) {
            setText(d, "RzComboBox1", type);
            setText(d, "RzEdit2", name);
            confirm(d);
            // Read after the refused click: the OK button must be enabled again so the user can
            // correct the field and retry.
            enabledAgain = field<QPushButton>(d, "RzBitBtn1")->isEnabled();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(prompts.texts(), QStringList{message});
        QVERIFY(enabledAgain);
        // Still five rows, so a refused save inserts nothing.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE bz = 3")), 5);
    }

    // tab is the index of the RzPageControl1 page holding the field. Prices are on page 1, the
    // point factor and sale limit on page 0.
    void badNumbersAreRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tab");
        // The number check is strict. A decimal comma, letters, "inf" and exponent notation such
        // as "1e3" are all refused, even where a lenient double parser would take them.
        QTest::newRow("retail price with a comma") << "RzEdit22" << "1,5" << "零售价的值“1,5”不是有效的数字，请重新输入" << 1;
        QTest::newRow("purchase price in letters") << "RzEdit19" << "abc" << "进货价的值“abc”不是有效的数字，请重新输入" << 1;
        QTest::newRow("high limit infinite") << "RzEdit30" << "inf" << "最高限额的值“inf”不是有效的数字，请重新输入" << 1;
        QTest::newRow("point factor") << "RzEdit18" << "1.2.3" << "会员积分系数的值“1.2.3”不是有效的数字，请重新输入" << 0;
        QTest::newRow("sale limit") << "RzEdit14" << "3.5.1" << "单笔限售的值“3.5.1”不是有效的数字，请重新输入" << 0;
        QTest::newRow("purchase price with an exponent") << "RzEdit19" << "1e3" << "进货价的值“1e3”不是有效的数字，请重新输入" << 1;
        // "-0.005" would round to 0.00 at the fen, yet it is refused as negative, so the sign
        // check runs on the typed value before rounding. " -3 " shows that spaces around the
        // number are trimmed first.
        QTest::newRow("negative member price") << "RzEdit20" << "-0.005" << "会员价不能为负数，请重新输入" << 1;
        QTest::newRow("negative retail price") << "RzEdit22" << " -3 " << "零售价不能为负数，请重新输入" << 1;
    }
    void badNumbersAreRefusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, widget);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, tab);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        ScriptedPrompt prompts;
        // The same bad input is tried on a new item and on an edit of yinqiao. Both paths must
        // refuse before writing anything, so the row count stays five and yinqiao keeps its seeded
        // name.
        for (const bool isNew : {true, false}) {
            prompts.clear();
            int shownTab = -1;
            QString focused;
            auto steps = [&](QDialog *d) {
                QVERIFY(showActive(d));
                setText(d, "RzComboBox1", QStringLiteral("药品"));
                setText(d, "RzEdit2", QStringLiteral("改名"));
                setText(d, qPrintable(widget), typed);
                confirm(d);
                // Read after the refusal: the editor switches to the page holding the bad field
                // and gives it focus, and focused is compared against the widget name.
                shownTab = field<QTabWidget>(d, "RzPageControl1")->currentIndex();
                focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            };
            const int result = isNew ? newGoods(steps) : editGoods(ids.yinqiao, steps);
            QCOMPARE(result, int(QDialog::Rejected));
            QCOMPARE(prompts.texts(), QStringList{message});
            QCOMPARE(shownTab, tab);
            QCOMPARE(focused, widget);
            QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE bz = 3")), 5);
            QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("F_goodsname")).toString(), QStringLiteral("维C银翘片"));
        }
    }

    void editShowsTheStoredValues()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        // The indication list is stored with padding (" 止咳化痰 "). The combo below must list it
        // trimmed.
        makeIndicationList({QStringLiteral("清热解毒"), QStringLiteral(" 止咳化痰 ")});
        QSqlQuery q;
        // Pads the text columns with spaces and nulls the three columns that have display
        // defaults. The expected list shows splx, unit and RzEdit16 trimmed, while the remark
        // keeps its spaces.
        q.prepare(QStringLiteral("UPDATE goods SET splx = '药品 ', F_goodsunit = '盒 ', f_wpack = ' A3 ', f_dtc = 1,"
                                 " f_editflag = 0, f_buyprice = 8.25, f_saleprice2 = 12.5, F_hyj = NULL,"
                                 " f_discount = NULL, f_piceunitnum = NULL, f_remark = ' 备注 ' WHERE F_spid = ?"));
        q.addBindValue(ids.amoxicillin);
        QVERIFY(q.exec());
        ScriptedPrompt prompts;
        QStringList shown;
        QStringList indications;
        editGoods(ids.amoxicillin, [&](QDialog *d) {
            for (const char *name : {"RzEdit1", "RzComboBox1", "RzEdit2", "RzEdit3", "RzComboBox2", "RzEdit16",
                                     "RzEdit13", "RzEdit8", "RzEdit18", "RzEdit19", "RzEdit20", "RzEdit22"})
                shown << text(d, name);
            shown << (field<QCheckBox>(d, "RzCheckBox2")->isChecked() ? QStringLiteral("rx") : QStringLiteral("-"))
                  << (field<QCheckBox>(d, "RzCheckBox5")->isChecked() ? QStringLiteral("points") : QStringLiteral("-"));
            auto *box = field<QComboBox>(d, "RzComboBox6");
            for (int i = 0; i < box->count(); ++i)
                indications << box->itemText(i);
            QVERIFY(field<QLineEdit>(d, "RzEdit1")->isReadOnly());
            // Reject ends the dialog without saving, so only the loaded values are observed.
            d->reject();
        });
        // Traced from the update: the NULL f_piceunitnum shows as "1", the NULL f_discount as
        // point factor "1" and the NULL F_hyj as "0". f_dtc = 1 ticks the rx box, and f_editflag =
        // 0 leaves the points box unticked.
        QCOMPARE(shown, QStringList({QString::number(ids.amoxicillin), "药品", "阿莫西林胶囊", "amxljn", "盒", "A3",
                                     " 备注 ", "1", "1", "8.25", "0", "12.5", "rx", "-"}));
        QCOMPARE(indications, QStringList({"清热解毒", "止咳化痰"}));
        QVERIFY(prompts.shown.isEmpty());
    }

    void savingAnUntouchedItemFillsItsEmptyColumns()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        QSqlQuery q;
        // Nulls the two columns the editor shows as 1, to check that a plain OK writes those shown
        // defaults back.
        q.prepare(QStringLiteral("UPDATE goods SET splx = '药品', f_piceunitnum = NULL, f_discount = NULL WHERE F_spid = ?"));
        q.addBindValue(ids.cefradine);
        QVERIFY(q.exec());
        ScriptedPrompt prompts;
        // confirm is passed straight as the steps, so the dialog is saved with nothing changed.
        QCOMPARE(editGoods(ids.cefradine, confirm), int(QDialog::Accepted));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("数据更新成功")});
        QCOMPARE(goodsValue(ids.cefradine, QStringLiteral("f_piceunitnum")).toString(), QStringLiteral("1"));
        QCOMPARE(goodsValue(ids.cefradine, QStringLiteral("f_discount")).toDouble(), 1.0);
        // Untouched columns keep their stored values. f_saleprice2 stays 12.5 and F_goodsno stays
        // "0101", not the "0102" class code used for new goods.
        QCOMPARE(goodsValue(ids.cefradine, QStringLiteral("f_saleprice2")).toDouble(), 12.5);
        QCOMPARE(goodsValue(ids.cefradine, QStringLiteral("F_goodsno")).toString(), QStringLiteral("0101"));
    }

    void pricesChangedMeanwhileStay()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        QSqlQuery q;
        // No WHERE clause, so every seeded row gets the type, member price 11 and purchase price
        // 7.
        QVERIFY(q.exec(QStringLiteral("UPDATE goods SET splx = '药品', F_hyj = 11, f_buyprice = 7")));
        ScriptedPrompt prompts;
        // The save writes back only the fields changed in the dialog. Columns another writer
        // changed after the editor loaded the row keep that writer's values.
        editGoods(ids.yinqiao, [&](QDialog *d) {
            // While the editor is open a stock posting and a price adjustment change the row.
            QSqlQuery other;
            other.prepare(QStringLiteral("UPDATE goods SET f_buyprice = 7.5, f_saleprice2 = 13.8, F_qty = F_qty + 40"
                                         " WHERE F_spid = ?"));
            other.addBindValue(ids.yinqiao);
            QVERIFY(other.exec());
            setText(d, "RzEdit2", QStringLiteral("维C银翘片(新)"));
            setText(d, "RzEdit20", QStringLiteral("10.5")); // the member price the user changed
            confirm(d);
        });
        QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("F_goodsname")).toString(), QStringLiteral("维C银翘片(新)"));
        QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("F_hyj")).toDouble(), 10.5);
        QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("f_buyprice")).toDouble(), 7.5);
        QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("f_saleprice2")).toDouble(), 13.8);
        // Forty is the quantity added by the concurrent update, and the save must not overwrite it
        // with the loaded quantity.
        QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("F_qty")).toDouble(), 40.0);
    }

    void itemDeletedMeanwhileIsNotReportedAsSaved()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        ScriptedPrompt prompts;
        // The row is deleted from a separate query while the dialog is open. The save then finds
        // no row to update, reports it and leaves the dialog unaccepted.
        const int result = editGoods(ids.banlangen, [&](QDialog *d) {
            QSqlQuery other;
            other.prepare(QStringLiteral("DELETE FROM goods WHERE F_spid = ?"));
            other.addBindValue(ids.banlangen);
            QVERIFY(other.exec());
            setText(d, "RzComboBox1", QStringLiteral("药品"));
            confirm(d);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有找到此商品（可能已被删除），数据没有保存")});
        // Four: the deleted row is not re-inserted by the save.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE bz = 3")), 4);
    }

    // A price is taken at its nearest fen, rounded in decimal with halves away from zero, as the
    // field is left; the field then shows what is stored.
    void pricesAreTakenAtTheirFen_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("column");
        // "28.745" has no exact binary double and lies just below the half, so binary rounding
        // would give 28.74. Decimal half-away-from-zero gives 28.75, and "1.005" likewise gives
        // 1.01.
        QTest::newRow("retail 28.745") << "RzEdit22" << "28.745" << "28.75" << "f_saleprice2";
        QTest::newRow("member 1.005") << "RzEdit20" << "1.005" << "1.01" << "F_hyj";
        // " 0.145 " is trimmed before rounding and becomes 0.15. "2.674" rounds down to 2.67, and
        // the whole "1000" is shown and stored without decimals.
        QTest::newRow("purchase 0.145") << "RzEdit19" << " 0.145 " << "0.15" << "f_buyprice";
        QTest::newRow("lowest 2.674") << "RzEdit27" << "2.674" << "2.67" << "f_saleprice4";
        QTest::newRow("whole") << "RzEdit21" << "1000" << "1000" << "f_saleprice1";
    }
    void pricesAreTakenAtTheirFen()
    {
        QFETCH(QString, widget);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, column);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        QString afterLeaving;
        newGoods([&](QDialog *d) {
            QVERIFY(showActive(d));
            setText(d, "RzComboBox1", QStringLiteral("药品"));
            setText(d, "RzEdit2", QStringLiteral("葡萄糖"));
            // The price fields are on page 1 and are made visible so that moving focus away
            // triggers the rounding.
            field<QTabWidget>(d, "RzPageControl1")->setCurrentIndex(1);
            auto *price = field<QLineEdit>(d, qPrintable(widget));
            price->setFocus();
            price->setText(typed);
            // Moving focus to RzEdit30 is what leaves the price field. afterLeaving then captures
            // the rounded text the field shows.
            field<QLineEdit>(d, "RzEdit30")->setFocus();
            afterLeaving = price->text();
            confirm(d);
        });
        QCOMPARE(afterLeaving, shown);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("数据更新成功")});
        // Stored and shown values agree, so the column holds the rounded figure and not the typed
        // one.
        QCOMPARE(goodsValue(lastGoodsId(), column).toString(), shown);
    }

    // A price stored with more decimals by an older version shows at its fen, and an edit that
    // leaves it alone keeps the stored figure.
    void aPriceStoredWithMoreDecimalsShowsAtItsFen()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        QSqlQuery q;
        // Sets 28.745 on every seeded row, bypassing the editor's rounding.
        QVERIFY(q.exec(QStringLiteral("UPDATE goods SET splx = '药品', f_saleprice2 = 28.745")));
        ScriptedPrompt prompts;
        QString shown;
        editGoods(ids.yinqiao, [&](QDialog *d) {
            shown = text(d, "RzEdit22");
            setText(d, "RzEdit2", QStringLiteral("改名"));
            confirm(d);
        });
        QCOMPARE(shown, QStringLiteral("28.75"));
        QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("F_goodsname")).toString(), QStringLiteral("改名"));
        // The display rounds to 28.75, but since RzEdit22 was not edited, the save keeps the
        // stored 28.745.
        QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("f_saleprice2")).toDouble(), 28.745);
    }

    void pointFactorIsStoredWithTwoDecimals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // Two decimals, halves up: 1.234 gives 1.23 and 1.235 gives 1.24. An empty field stores
        // the default factor 1.
        QTest::newRow("1.234") << QStringLiteral("1.234") << 1.23;
        QTest::newRow("0.5") << QStringLiteral("0.5") << 0.5;
        QTest::newRow("1.235") << QStringLiteral("1.235") << 1.24;
        QTest::newRow("empty") << QString() << 1.0;
    }
    void pointFactorIsStoredWithTwoDecimals()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        newGoods([&](QDialog *d) {
            setText(d, "RzComboBox1", QStringLiteral("药品"));
            setText(d, "RzEdit2", QStringLiteral("葡萄糖"));
            setText(d, "RzEdit18", typed);
            confirm(d);
        });
        // Compared in whole hundredths: the stored value is a rounded binary fraction.
        QCOMPARE(qRound(goodsValue(lastGoodsId(), QStringLiteral("f_discount")).toDouble() * 100), qRound(stored * 100));
    }

    void shortCodeFromTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortCode");
        // Per the expectations, the code takes one letter per character of the name. Each
        // non-Chinese character, such as the "C" in "维C银翘片" or the three digits in "999感冒灵", gives
        // a space in its place.
        QTest::newRow("six characters") << QStringLiteral("阿莫西林胶囊") << QStringLiteral("amxljn");
        QTest::newRow("a letter inside") << QStringLiteral("维C银翘片") << QStringLiteral("w yqp");
        QTest::newRow("digits first") << QStringLiteral("999感冒灵") << QStringLiteral("   gml");
        QTest::newRow("five characters") << QStringLiteral("板蓝根颗粒") << QStringLiteral("blgkl");
    }
    void shortCodeFromTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortCode);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        QStringList seen;
        newGoods([&](QDialog *d) {
            QVERIFY(showActive(d));
            setText(d, "RzComboBox1", QStringLiteral("药品"));
            auto *nameEdit = field<QLineEdit>(d, "RzEdit2");
            nameEdit->setFocus();
            typeText(nameEdit, name);
            // Return moves focus off the name. That is when the short code is derived from what
            // was typed.
            QTest::keyClick(nameEdit, Qt::Key_Return); // leaves the name
            seen << text(d, "RzEdit3");
            // A short code once there stays when the name changes.
            nameEdit->setFocus();
            // setText does not go through typing; Tab then leaves the field again. The expected
            // second value shows an existing short code is not recomputed from the new name.
            nameEdit->setText(QStringLiteral("葡萄糖注射液"));
            QTest::keyClick(nameEdit, Qt::Key_Tab);
            seen << text(d, "RzEdit3");
            confirm(d);
        });
        QCOMPARE(seen, QStringList({shortCode, shortCode}));
        // F_simplename stores the code derived from the first name, not one from "葡萄糖注射液".
        QCOMPARE(goodsValue(lastGoodsId(), QStringLiteral("F_simplename")).toString(), shortCode);
    }

    void numberKeysInPackCountAndSaleLimit_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("包装数") << QStringLiteral("RzEdit8");
        QTest::newRow("单笔限售") << QStringLiteral("RzEdit14");
    }
    void numberKeysInPackCountAndSaleLimit()
    {
        QFETCH(QString, widget);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        QString typed, otherField;
        newGoods([&](QDialog *d) {
            auto *edit = field<QLineEdit>(d, qPrintable(widget));
            edit->clear();
            // These fields accept only digits and a single decimal point. Traced: 1 kept, x
            // dropped, 2 kept, . kept, 5 kept, the second . dropped, - and a dropped, 3 kept,
            // giving "12.53". Backspace then removes the 3.
            QTest::keyClicks(edit, QStringLiteral("1x2.5.-a3"));
            QTest::keyClick(edit, Qt::Key_Backspace);
            typed = edit->text();
            // The price fields take any key (and a bad number is refused at the save).
            auto *price = field<QLineEdit>(d, "RzEdit22");
            price->clear();
            // The same keys all reach the retail price field, which has no key filter.
            QTest::keyClicks(price, QStringLiteral("1x2.5.-a3"));
            otherField = price->text();
            d->reject();
        });
        QCOMPARE(typed, QStringLiteral("12.5"));
        QCOMPARE(otherField, QStringLiteral("1x2.5.-a3"));
    }

    void typedLookupValuesAreOfferedForTheirList_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("question");
        // Each lookup combo box writes typed values to its own table and column, and asks its own
        // question. 基本单位 and 件单位 share the column dwmx but live in different tables.
        QTest::newRow("基本单位") << "RzComboBox2" << "dw" << "dwmx" << "要追加此单位吗？";
        QTest::newRow("产地") << "RzComboBox3" << "goodsarea" << "F_goodsarea" << "要追加此产地吗？";
        QTest::newRow("件单位") << "RzComboBox4" << "jdw" << "dwmx" << "要追加此件单位吗？";
        QTest::newRow("剂型") << "RzComboBox5" << "jx" << "jxmx" << "要追加此剂型吗？";
    }
    void typedLookupValuesAreOfferedForTheirList()
    {
        QFETCH(QString, box);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, question);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        // Counts rows whose column equals a bound value. Table and column come from the data row,
        // so one query serves all four lookups.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + column
            + QStringLiteral(" = ?");
        ScriptedPrompt prompts;
        QStringList listed;
        newGoods([&](QDialog *d) {
            QVERIFY(showActive(d));
            auto *combo = field<QComboBox>(d, qPrintable(box));
            auto *next = field<QLineEdit>(d, "RzEdit13");
            // Yes: the typed text joins the list and the table, as typed.
            combo->setFocus();
            // No answer is queued for this first question. The expected row count of 1 for "新值 "
            // shows the value is added, with its trailing space kept in the table.
            typeText(combo, QStringLiteral("新值 "));
            next->setFocus(Qt::TabFocusReason);
            // No: nothing is added.
            prompts.answers << PromptService::Answer::No;
            combo->setFocus();
            combo->clearEditText();
            typeText(combo, QStringLiteral("另一"));
            next->setFocus(Qt::TabFocusReason);
            // The value answered No is not offered again, typed anew or not.
            for (int i = 0; i < 2; ++i) {
                combo->setFocus();
                combo->clearEditText();
                typeText(combo, QStringLiteral("另一"));
                next->setFocus(Qt::TabFocusReason);
            }
            // Leaving without typing asks nothing; a picked entry neither.
            combo->setFocus();
            next->setFocus(Qt::TabFocusReason);
            combo->setFocus();
            combo->setCurrentIndex(0);
            // Emitting activated imitates a pick from the list. Leaving after a pick must not ask
            // either.
            emit combo->activated(0);
            next->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < combo->count(); ++i)
                listed << combo->itemText(i);
            d->reject();
        });
        // Exactly two questions, one for "新值 " and one for "另一". Both use the 提示信息 caption and
        // Yes/No buttons.
        QCOMPARE(prompts.texts(), QStringList({question, question}));
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示信息"));
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNo);
        // The list entry is "新值" without the trailing space, while the table keeps the value as
        // typed.
        QVERIFY(listed.contains(QStringLiteral("新值")));
        QVERIFY(!listed.contains(QStringLiteral("另一")));
        QCOMPARE(countRows(count, {QStringLiteral("新值 ")}), 1);
        QCOMPARE(countRows(count, {QStringLiteral("另一")}), 0);
    }

    void typingAListedUnitAppendsItAgain()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        newGoods([&](QDialog *d) {
            QVERIFY(showActive(d));
            auto *combo = field<QComboBox>(d, "RzComboBox2");
            combo->setFocus();
            typeText(combo, QStringLiteral("盒"));
            field<QLineEdit>(d, "RzEdit5")->setFocus(Qt::TabFocusReason);
            d->reject();
        });
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("要追加此单位吗？")});
        // The editor does not check the typed text against the list. The seeded "盒" is offered
        // again, and the default answer leaves two "盒" rows in dw.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM dw WHERE dwmx = ?"), {QStringLiteral("盒")}), 2);
    }

    void cancelWritesNothing()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        ScriptedPrompt prompts;
        const int result = editGoods(ids.amoxicillin, [&](QDialog *d) {
            setText(d, "RzEdit2", QStringLiteral("别的名字"));
            // RzBitBtn2 closes the editor without saving. The changed name is discarded and no
            // prompt is shown, not even a question about unsaved changes.
            field<QPushButton>(d, "RzBitBtn2")->click();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(goodsValue(ids.amoxicillin, QStringLiteral("F_goodsname")).toString(), QStringLiteral("阿莫西林胶囊"));
        QVERIFY(prompts.shown.isEmpty());
    }
};

#include "pspbj_test.moc"
PHARMA_TEST(GoodsEditorTest, BothEngines)
