/*
 * Drives the goods catalogue window Tfmspxx against a freshly seeded test database. It covers the
 * category tree, the goods grid below it, the locate box and its pick list, adding, editing and
 * deleting categories, goods deletion by user, the goods editor, and opening the window from the
 * main menu. The helpers in the anonymous namespace read ids from the grid, click grid rows and
 * type into the locate box. CategoryDialog records what a category dialog showed, then fills and
 * confirms it from inside a Modal hook. Each test creates its own TestDatabase, answers dialogs
 * and prompts through Modal::ScopedHook and ScriptedPrompt, then checks database rows and window
 * fields; cleanup resets the shared fmspxx pointer and Session between tests.
 */
#include "app/core/session.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/pmain.h"
#include "app/dataset.h"
#include "app/windows.h"
#include "app/xd.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/core/goodsgrid.h"
#include "refdata/pspxx.h"
#include "wiring/menuwiring.h"

#include <QComboBox>
#include <QLineEdit>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using namespace shop;
using namespace drive;

namespace {

// Collects column 0 of every grid row as a 64-bit id, in display order, so after a header sort it
// reflects the sorted order; it is empty when the grid has no rows.
QList<qint64> gridIds(Tfmspxx &w)
{
    QList<qint64> out;
    QAbstractItemModel *m = grid(w)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toLongLong();
    return out;
}

// Returns the id in column 0 of the current row, or 0 when the grid has no valid current index.
qint64 currentGridId(Tfmspxx &w)
{
    const QModelIndex i = grid(w)->currentIndex();
    return i.isValid() ? grid(w)->model()->index(i.row(), 0).data().toLongLong() : 0;
}

// Finds the row by id and fails with the id in the message when it is not listed; QVERIFY2 then
// returns from this helper only. It clicks the centre of column 1, and with twice set it also
// double-clicks there after the single click.
void clickGoods(Tfmspxx &w, qint64 id, bool twice = false)
{
    const int row = int(gridIds(w).indexOf(id));
    QVERIFY2(row >= 0, qPrintable(QString::number(id)));
    const QModelIndex index = grid(w)->model()->index(row, 1);
    // Scrolling first is needed because visualRect of a row outside the viewport lies off-screen,
    // and the click would miss it.
    grid(w)->scrollTo(index);
    const QPoint at = grid(w)->visualRect(index).center();
    QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(grid(w)->viewport(), Qt::LeftButton, {}, at);
}

// Replaces the text of the locate edit RzEdit1 and presses Return, which starts the window's
// lookup; earlier text is not kept.
void locate(Tfmspxx &w, const QString &text)
{
    auto *box = field<QLineEdit>(&w, "RzEdit1");
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The category dialog, filled and confirmed by a hook; what it showed is kept.
struct CategoryDialog {
    CategoryDialog(const QString &typedCode, const QString &typedName) : code(typedCode), name(typedName) {}
    QString code, name;
    QString title, parentLabel, parentCaption, shownCode, shownName;
    bool codeReadOnly = false;

    Modal::Hook hook()
    {
        // The lambda captures this, so the CategoryDialog must outlive every use of the hook. The
        // code is only typed when the edit is writable, because editing keeps the stored code
        // read-only. resultOf then reports Rejected when validation keeps the dialog open after
        // RzBitBtn1.
        return [this](QDialog *d) {
            title = d->windowTitle();
            parentLabel = field<QLabel>(d, "Label5")->text();
            parentCaption = field<QLabel>(d, "Label3")->text();
            shownCode = field<QLineEdit>(d, "RzEdit1")->text();
            shownName = field<QLineEdit>(d, "RzEdit2")->text();
            codeReadOnly = field<QLineEdit>(d, "RzEdit1")->isReadOnly();
            if (!codeReadOnly)
                field<QLineEdit>(d, "RzEdit1")->setText(code);
            field<QLineEdit>(d, "RzEdit2")->setText(name);
            field<QPushButton>(d, "RzBitBtn1")->click();
            return resultOf(d);
        };
    }
};

// Reads the name stored for a tree level in bz (1 for a top category, 2 for a sub-category in
// these tests) and a full code. A failed query or no row gives an invalid QVariant, whose
// toString() is empty.
QVariant categoryName(int level, const QString &code)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT F_goodsname FROM goods WHERE bz = ? AND F_goodsno = ?"));
    q.addBindValue(level);
    q.addBindValue(code);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

} // namespace

class GoodsCatalogueTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function. goodsEditorOpensForTheChosenGoods points fmspxx at a stack
    // window, so the pointer is cleared before it can dangle. The Session user set by the admin
    // tests is reset as well.
    void cleanup()
    {
        fmspxx = nullptr;
        Session::current() = Session();
    }

    // Checks the initial state: the title, the tree captions in "[code]name" form, all five seeded
    // goods, the header texts, and the text formatting of the first row's price "12.5" and
    // quantity "0". RzToolButton6 (配伍禁忌) stays disabled until a goods row is clicked.
    void treeGridAndSelection()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        Tfmspxx w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("商品信息设置"));
        QCOMPARE(treeCaptions(w), QStringList({"商品类别", "[01]西药", "[0101]抗生素", "[0102]感冒药", "[02]中成药",
                                               "[0201]清热剂"}));
        QCOMPARE(gridIds(w).size(), 5);
        QStringList titles;
        for (int c = 0; c < grid(w)->model()->columnCount(); ++c)
            titles << grid(w)->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"商品编号", "商品名称", "规格", "单位", "产地", "零售价", "数量", "会员价",
                                      "批准文号", "功能主治", "简码"}));
        QCOMPARE(grid(w)->model()->index(0, 5).data().toString(), QStringLiteral("12.5"));
        QCOMPARE(grid(w)->model()->index(0, 6).data().toString(), QStringLiteral("0"));
        auto *pairs = field<QToolButton>(&w, "RzToolButton6");
        QVERIFY(!pairs->isEnabled());

        // All five seeded goods sit under [01], so a top category lists the goods of its
        // sub-categories; [0101] narrows the list to the two antibiotics.
        clickNode(w, QStringLiteral("[01]西药"));
        QCOMPARE(w.NodeCode, QStringLiteral("01"));
        QCOMPARE(gridIds(w), (QList<qint64>{ids.amoxicillin, ids.cefradine, ids.yinqiao, ids.ganmaoling, ids.banlangen}));
        clickNode(w, QStringLiteral("[0101]抗生素"));
        QCOMPARE(w.NodeCode, QStringLiteral("0101"));
        QCOMPARE(w.NodeText, QStringLiteral("[0101]抗生素"));
        QCOMPARE(gridIds(w), (QList<qint64>{ids.amoxicillin, ids.cefradine}));

        // A goods click sets SelectedGoodsId to the row's id and fills GoodsPrefill from the
        // stored goods fields; that is what enables the pairs button.
        clickGoods(w, ids.cefradine);
        QCOMPARE(w.SelectedGoodsId, QString::number(ids.cefradine));
        QCOMPARE(w.GoodsPrefill.goodsname, QStringLiteral("头孢拉定胶囊"));
        QCOMPARE(w.GoodsPrefill.ccway, QStringLiteral("阴凉"));
        QCOMPARE(w.GoodsPrefill.produceowner, QStringLiteral("上海制药"));
        QVERIFY(pairs->isEnabled());
        {
            // 配伍禁忌 opens the pairs of the clicked goods, its texts in the panes.
            QStringList shown;
            // The hook only records the dialog's object name and its two status pane texts, then
            // rejects. The expected result is one fmspjj dialog carrying the cefradine id and
            // name.
            Modal::ScopedHook hook([&](QDialog *d) {
                shown << d->objectName() + u'|' + field<QLabel>(d, "RzStatusPane1")->text() + u'|'
                        + field<QLabel>(d, "RzStatusPane2")->text();
                return int(QDialog::Rejected);
            });
            pairs->click();
            QCOMPARE(shown, QStringList{QStringLiteral("fmspjj|%1|头孢拉定胶囊").arg(ids.cefradine)});
        }

        // A tree click forgets the goods but keeps the pre-fill texts.
        clickNode(w, QStringLiteral("[0201]清热剂"));
        // [0201] has no goods, so the grid is empty, the selection is cleared and the pairs button
        // is disabled again.
        QVERIFY(w.SelectedGoodsId.isEmpty());
        QVERIFY(!pairs->isEnabled());
        QVERIFY(gridIds(w).isEmpty());
        QCOMPARE(w.GoodsPrefill.goodsname, QStringLiteral("头孢拉定胶囊"));
        clickNode(w, QStringLiteral("商品类别"));
        QCOMPARE(gridIds(w).size(), 5);
    }

    // Clicking the header of column 10 (简码) sorts on the stored short codes. A second click
    // reverses the order and a third restores ascending order.
    void titleClicksSortAllListedGoods()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        Tfmspxx w;
        w.show();
        QHeaderView *header = grid(w)->horizontalHeader();
        // Index 10 is the eleventh header title, 简码, in the list checked by treeGridAndSelection.
        const int shortCode = 10;
        // Short codes: "   gml", "amxljn", "blgkl", "tbldjn", "w yqp".
        const QList<qint64> ascending = {ids.ganmaoling, ids.amoxicillin, ids.banlangen, ids.cefradine, ids.yinqiao};
        QList<qint64> descending = ascending;
        std::reverse(descending.begin(), descending.end());
        // An x of 5 pixels past the section start and a y of 5 lands inside header section 10,
        // whatever the column widths are.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(shortCode) + 5, 5));
        QCOMPARE(gridIds(w), ascending);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(shortCode) + 5, 5));
        QCOMPARE(gridIds(w), descending);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(shortCode) + 5, 5));
        QCOMPARE(gridIds(w), ascending);
    }

    // In the expected column, a goods name means exactly one goods was located, "message" means
    // nothing matched, and "pick:N" means a pick list of N rows opened. The "id:yinqiao" row is a
    // marker that locateBox replaces with the seeded id, because ids are only known after seeding.
    void locateBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // the goods located, "message", or "pick:<rows>"
        // Short codes match regardless of case ("AMXL" finds amxljn) and of leading blanks ("gml"
        // finds "   gml").
        QTest::newRow("short code in capitals") << QStringLiteral("AMXL") << QStringLiteral("阿莫西林胶囊");
        QTest::newRow("short code after blanks") << QStringLiteral("gml") << QStringLiteral("999感冒灵");
        QTest::newRow("entry code") << QStringLiteral("b999") << QStringLiteral("999感冒灵");
        QTest::newRow("id") << QStringLiteral("id:yinqiao") << QStringLiteral("维C银翘片");
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringLiteral("message");
        // Above any id an integer column holds: compared as a code only, no database error.
        QTest::newRow("13-digit barcode") << QStringLiteral("6901234567890") << QStringLiteral("message");
        // "%" and a quoted OR clause match nothing, so the typed text is compared literally and
        // not as a pattern or as SQL.
        QTest::newRow("percent is a plain character") << QStringLiteral("%") << QStringLiteral("message");
        QTest::newRow("quote is a plain character") << QStringLiteral("a' OR '1'='1") << QStringLiteral("message");
        // " b " matches four goods and an empty box matches all five; both open the pick list
        // instead of locating.
        QTest::newRow("several") << QStringLiteral(" b ") << QStringLiteral("pick:4");
        QTest::newRow("empty lists every goods") << QString() << QStringLiteral("pick:5");
    }
    void locateBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        if (typed == u"id:yinqiao")
            typed = QString::number(ids.yinqiao);
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        // Cefradine is clicked first, so each outcome shows whether locating moved the selection
        // or kept it.
        clickGoods(w, ids.cefradine);
        int picks = 0;
        QString picked;
        // The hook counts every dialog and notes the row count when the dialog is the Tfxd pick
        // list. It rejects, so no row is chosen.
        Modal::ScopedHook hook([&](QDialog *d) {
            ++picks;
            if (auto *xd = qobject_cast<Tfxd *>(d))
                picked = QStringLiteral("pick:%1").arg(xd->rowCount());
            return int(QDialog::Rejected);
        });
        locate(w, typed);
        // On no match, one prompt is shown with no icon and the grid stays on cefradine. A pick
        // list shows no prompt. A single match opens no dialog, and the current row shows the
        // located name in column 1.
        if (expected == u"message") {
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的单据")});
            QCOMPARE(prompts.shown.first().icon, PromptService::Icon::None);
            QCOMPARE(currentGridId(w), ids.cefradine);
        } else if (expected.startsWith(u"pick:")) {
            QCOMPARE(picks, 1);
            QCOMPARE(picked, expected);
            QVERIFY(prompts.shown.isEmpty());
        } else {
            QCOMPARE(picks, 0);
            QVERIFY(prompts.shown.isEmpty());
            QCOMPARE(grid(w)->model()->index(grid(w)->currentIndex().row(), 1).data().toString(), expected);
        }
        // 编辑 and 删除 act on the highlighted goods: a located one, else the one clicked before.
        const bool located = expected != u"message" && !expected.startsWith(u"pick:");
        // A rejected pick list or a failed lookup leaves SelectedGoodsId on cefradine; a direct
        // match moves it to the located row.
        QCOMPARE(w.SelectedGoodsId, located ? QString::number(currentGridId(w)) : QString::number(ids.cefradine));
    }

    void pickListWritesTheChosenGoodsBack()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        QStringList columns;
        QString previewed;
        // The hook lists the pick list's field names, clicks row 3, reads the locate box straight
        // after that click, then confirms with RzBitBtn1, so both the preview and the final locate
        // can be checked.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfxd *>(d);
            for (int c = 0; c < xd->ADOQuery1()->columnCount(); ++c)
                columns << xd->ADOQuery1()->fieldName(c);
            // A click shows the row's id in the locate box at once; 确定 locates it.
            const int row = 3;
            QTest::mouseClick(xd->grid()->viewport(), Qt::LeftButton, {},
                              xd->grid()->visualRect(xd->grid()->model()->index(row, 1)).center());
            previewed = field<QLineEdit>(&w, "RzEdit1")->text();
            field<QPushButton>(d, "RzBitBtn1")->click();
            return resultOf(d);
        });
        locate(w, QStringLiteral("B"));
        QCOMPARE(columns, QStringList({"编号", "名称", "规格", "产地", "单位", "简码", "零售价", "会员价", "数量"}));
        // Rows in id order: cefradine (tbldjn), yinqiao, ganmaoling, banlangen (entry codes B...).
        QCOMPARE(previewed, QString::number(ids.banlangen));
        // Confirming leaves the chosen id in the locate box and locates it, which moves both the
        // current grid row and SelectedGoodsId to banlangen.
        QCOMPARE(field<QLineEdit>(&w, "RzEdit1")->text(), QString::number(ids.banlangen));
        QCOMPARE(currentGridId(w), ids.banlangen);
        QCOMPARE(w.SelectedGoodsId, QString::number(ids.banlangen));

        // A located goods outside the listed category leaves the grid where it is.
        clickNode(w, QStringLiteral("[0101]抗生素"));
        clickGoods(w, ids.cefradine);
        locate(w, QStringLiteral("blgkl"));
        QCOMPARE(currentGridId(w), ids.cefradine);
        QVERIFY(prompts.shown.isEmpty());
    }

    void addingCategories()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();

        // 添加 on the root creates a top category: NodeLevel reads "0", the dialog title is 商品类别设置,
        // and the parent label is empty; the row is stored at level 1.
        clickNode(w, QStringLiteral("商品类别"));
        CategoryDialog top{QStringLiteral("03"), QStringLiteral("保健品")};
        {
            Modal::ScopedHook hook(top.hook());
            press(w, "RzToolButton1");
        }
        QCOMPARE(w.NodeLevel, QStringLiteral("0"));
        QCOMPARE(top.title, QStringLiteral("商品类别设置"));
        QVERIFY(top.parentLabel.isEmpty());
        QCOMPARE(categoryName(1, QStringLiteral("03")).toString(), QStringLiteral("保健品"));

        // A sub-category gets its top category's code in front of its own.
        clickNode(w, QStringLiteral("[03]保健品"));
        // The typed code "A1" is stored as "03A1" at level 2, so the sub-category code is the
        // parent code followed by the typed two characters.
        CategoryDialog sub{QStringLiteral("A1"), QStringLiteral("维生素")};
        {
            Modal::ScopedHook hook(sub.hook());
            press(w, "RzToolButton1");
        }
        QCOMPARE(w.NodeLevel, QStringLiteral("1"));
        QCOMPARE(sub.parentLabel, QStringLiteral("父类:"));
        QCOMPARE(sub.parentCaption, QStringLiteral("[03]保健品"));
        QVERIFY(sub.shownCode.isEmpty() && sub.shownName.isEmpty());
        QCOMPARE(categoryName(2, QStringLiteral("03A1")).toString(), QStringLiteral("维生素"));
        // Only the two new category rows begin with 03, so no goods row is created. Both captions
        // are appended after the six seeded ones, hence mid(6).
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE F_goodsno LIKE '03%'")), 2);
        QCOMPARE(treeCaptions(w).mid(6), QStringList({"[03]保健品", "[03A1]维生素"}));
        QVERIFY(prompts.shown.isEmpty());

        // The new sub-category lists its (no) goods like any other.
        clickNode(w, QStringLiteral("[03A1]维生素"));
        QCOMPARE(w.NodeCode, QStringLiteral("03A1"));
        QVERIFY(gridIds(w).isEmpty());
    }

    // The hook renames the goods table before running the category hook, so the save statement
    // fails. It renames the table back before returning, so the later checks read a restored
    // table.
    void aCategoryThatWasNotStoredNeverShows()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        clickNode(w, QStringLiteral("[0102]感冒药"));
        // The code is left empty because the edit dialog keeps the code read-only and
        // fillPerson-style typing skips it.
        CategoryDialog dialog{QString(), QStringLiteral("新名字")};
        int result = -1;
        {
            // The table is out of reach while the dialog is open: the statement fails.
            QSqlQuery q;
            Modal::ScopedHook hook([&](QDialog *d) {
                q.exec(QStringLiteral("ALTER TABLE goods RENAME TO goods_away"));
                result = dialog.hook()(d);
                q.exec(QStringLiteral("ALTER TABLE goods_away RENAME TO goods"));
                return result;
            });
            press(w, "RzToolButton2");
        }
        // A failed save keeps the dialog open (Rejected) and shows one Critical prompt. Neither
        // the tree nor the stored name picks up "新名字".
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
        QVERIFY(treeCaptions(w).contains(QStringLiteral("[0102]感冒药")));
        QVERIFY(!treeCaptions(w).contains(QStringLiteral("[0102]新名字")));
        QCOMPARE(categoryName(2, QStringLiteral("0102")).toString(), QStringLiteral("感冒药"));
    }

    void categoryChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A code of two blanks is refused with the same message as a wrong length. An empty name
        // or a name of blanks is refused with the name message.
        QTest::newRow("one character") << QStringLiteral("1") << QStringLiteral("x") << QStringLiteral("类别号必须为2位数字！");
        QTest::newRow("three characters") << QStringLiteral("123") << QStringLiteral("x") << QStringLiteral("类别号必须为2位数字！");
        QTest::newRow("blanks only") << QStringLiteral("  ") << QStringLiteral("x") << QStringLiteral("类别号必须为2位数字！");
        QTest::newRow("no name") << QStringLiteral("05") << QString() << QStringLiteral("名称不能为空！");
        QTest::newRow("blank name") << QStringLiteral("05") << QStringLiteral("   ") << QStringLiteral("名称不能为空！");
    }
    // Each invalid input leaves the dialog open and shows a single Warning titled 系统提示信息. The five
    // category rows (bz below 3: 01, 0101, 0102, 02, 0201) and the six tree captions stay as they
    // are.
    void categoryChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        clickNode(w, QStringLiteral("商品类别"));
        CategoryDialog dialog{code, name};
        int result = -1;
        {
            Modal::ScopedHook hook([&](QDialog *d) { return result = dialog.hook()(d); });
            press(w, "RzToolButton1");
        }
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(prompts.texts(), QStringList{message});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("系统提示信息"));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Warning);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE bz < 3")), 5);
        QCOMPARE(treeCaptions(w).size(), 6);
    }

    // Under [01], typing "02" gives 0102, which exists. Enter and Tab each run the check and show
    // the message, which quotes only the typed part. Focus stays in RzEdit1 until the code is
    // changed to "09", after which Tab reaches RzEdit2.
    void existingCodeIsReportedOnLeavingTheCodeEdit()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        clickNode(w, QStringLiteral("[01]西药"));
        QStringList focusAfter;
        Modal::ScopedHook hook([&](QDialog *d) {
            // When showActive fails, the hook rejects at once, so nothing is typed into a dialog
            // that cannot take keys.
            if (!showActive(d))
                return int(QDialog::Rejected);
            auto *code = field<QLineEdit>(d, "RzEdit1");
            code->setFocus();
            QTest::keyClicks(code, QStringLiteral("02")); // 0102 exists
            QTest::keyClick(code, Qt::Key_Return);      // Enter moves on: the code is checked
            // Records the focused widget's object name, or an empty string when no widget has
            // focus.
            focusAfter << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            QTest::keyClick(code, Qt::Key_Tab); // each time
            focusAfter << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            code->setText(QStringLiteral("09"));
            QTest::keyClick(code, Qt::Key_Tab);
            focusAfter << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            d->reject();
            return resultOf(d);
        });
        press(w, "RzToolButton1");
        QCOMPARE(prompts.texts(), QStringList({"您输入的菜号[02]已经存在!", "您输入的菜号[02]已经存在!"}));
        QCOMPARE(focusAfter, QStringList({"RzEdit1", "RzEdit1", "RzEdit2"}));
    }

    void editingCategories()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        // A goods row clicked before the tree click no longer counts: 编辑 edits the category.
        clickGoods(w, ids.amoxicillin);
        clickNode(w, QStringLiteral("[0102]感冒药"));
        CategoryDialog sub{QString(), QStringLiteral("感冒用药")};
        {
            Modal::ScopedHook hook(sub.hook());
            press(w, "RzToolButton2");
        }
        // Editing a sub-category gives NodeLevel "2" and the title 商品类别, unlike 添加's 商品类别设置. The
        // code shows the full "0102" and is read-only, and only the name is written back.
        QCOMPARE(w.NodeLevel, QStringLiteral("2"));
        QCOMPARE(sub.title, QStringLiteral("商品类别"));
        QVERIFY(sub.codeReadOnly);
        QCOMPARE(sub.shownCode, QStringLiteral("0102"));
        QCOMPARE(sub.shownName, QStringLiteral("感冒药"));
        QCOMPARE(categoryName(2, QStringLiteral("0102")).toString(), QStringLiteral("感冒用药"));
        // Exactly one tree item carries the new caption, so the old item is renamed rather than a
        // duplicate added.
        QVERIFY(tree(w)->findItems(QStringLiteral("[0102]感冒用药"), Qt::MatchExactly | Qt::MatchRecursive).size() == 1);
        // The goods of the category keep their own names.
        QCOMPARE(goodsValue(ids.yinqiao, QStringLiteral("F_goodsname")).toString(), QStringLiteral("维C银翘片"));

        clickNode(w, QStringLiteral("[02]中成药"));
        CategoryDialog top{QString(), QStringLiteral("中药")};
        {
            Modal::ScopedHook hook(top.hook());
            press(w, "RzToolButton2");
        }
        QCOMPARE(w.NodeLevel, QStringLiteral("1"));
        QCOMPARE(categoryName(1, QStringLiteral("02")).toString(), QStringLiteral("中药"));

        // The root has nothing to edit.
        clickNode(w, QStringLiteral("商品类别"));
        int opened = 0;
        Modal::ScopedHook hook([&](QDialog *) { return ++opened, int(QDialog::Rejected); });
        press(w, "RzToolButton2");
        QCOMPARE(opened, 0);
        QVERIFY(prompts.shown.isEmpty());
    }

    void buttonsActOnTheNodeReachedByKeyboard()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        // Waits until the window is exposed before key input is sent to the tree.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Goods of [0101] chosen, then the keyboard moves to [0102]: that node is what counts.
        clickNode(w, QStringLiteral("[0101]抗生素"));
        clickGoods(w, ids.amoxicillin);
        keyInTree(w, Qt::Key_Down);
        QCOMPARE(currentCaption(w), QStringLiteral("[0102]感冒药"));
        QStringList seen;
        Modal::ScopedHook hook([&](QDialog *d) {
            seen << d->objectName() + u'|'
                    + (d->objectName() == u"fmspbj" ? field<QLabel>(d, "RzLabel2")->text()
                                                     : field<QLineEdit>(d, "RzEdit1")->text());
            return int(QDialog::Rejected);
        });
        // The goods editor fmspbj shows the category code in RzLabel2, while the category dialog
        // fmcplb shows it in RzEdit1; both must read 0102, the node reached by the Down key.
        press(w, "RzToolButton1"); // a new goods item of the category
        press(w, "RzToolButton2"); // the category itself, not the goods chosen under the other
        QCOMPARE(seen, QStringList({"fmspbj|0102", "fmcplb|0102"}));
        // The grid also follows the keyboard: it lists [0102]'s yinqiao and no longer lists
        // [0101]'s amoxicillin.
        QVERIFY(gridIds(w).contains(ids.yinqiao) && !gridIds(w).contains(ids.amoxicillin));
    }

    void deletingCategories()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        // Top category with sub-categories, sub-category with goods: refused.
        for (const QString &caption : {QStringLiteral("[01]西药"), QStringLiteral("[0101]抗生素")}) {
            prompts.clear();
            clickNode(w, caption);
            press(w, "RzToolButton3");
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("该类别下有子目录或数据，不能删除")});
        }
        // An empty sub-category: asked, No keeps it.
        prompts.clear();
        clickNode(w, QStringLiteral("[0201]清热剂"));
        // The delete question defaults to No; answering No leaves the 0201 row in place.
        prompts.answers << PromptService::Answer::No;
        press(w, "RzToolButton3");
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("确认删除此类别吗？")});
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNoDefaultNo);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE F_goodsno = '0201'")), 1);
        // Yes deletes its own row only; its top category is empty now and goes too.
        press(w, "RzToolButton3");
        // Deleting [0201] removes only its own row; the 02 top row remains, which is why the count
        // is 1. [02] is then empty and can be deleted in turn.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE F_goodsno LIKE '02%'")), 1);
        QVERIFY(!treeCaptions(w).contains(QStringLiteral("[0201]清热剂")));
        clickNode(w, QStringLiteral("[02]中成药"));
        press(w, "RzToolButton3");
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE F_goodsno LIKE '02%'")), 0);
        QCOMPARE(treeCaptions(w), QStringList({"商品类别", "[01]西药", "[0101]抗生素", "[0102]感冒药"}));
        // The grid lists the goods of the node the tree highlights now, as a click on it would.
        const QList<qint64> shown = gridIds(w);
        QVERIFY(!shown.isEmpty());
        clickNode(w, currentCaption(w));
        QCOMPARE(gridIds(w), shown);
        // The root is never deleted.
        prompts.clear();
        clickNode(w, QStringLiteral("商品类别"));
        press(w, "RzToolButton3");
        QVERIFY(prompts.shown.isEmpty());
        // 10 seeded rows (5 categories and 5 goods) minus 0201 and 02 leaves 8; pressing 删除 on the
        // root changes nothing.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods")), 8);
    }

    void onlyAdminDeletesGoods_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("deletes");
        // The user name is compared after trimming but with case kept: " admin " may delete,
        // "Admin" may not.
        QTest::newRow("admin") << QStringLiteral("admin") << true;
        QTest::newRow("admin with blanks") << QStringLiteral(" admin ") << true;
        QTest::newRow("Admin") << QStringLiteral("Admin") << false;
        QTest::newRow("clerk") << QStringLiteral("clerk") << false;
    }
    void onlyAdminDeletesGoods()
    {
        QFETCH(QString, user);
        QFETCH(bool, deletes);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        Tfmmain main;
        Session::current().user = user;
        ScriptedPrompt prompts;
        Tfmspxx w;
        w.show();
        clickGoods(w, ids.yinqiao);
        // The grid moves on to another goods after the click: the highlighted one is asked
        // about, by id and name, and deleted.
        locate(w, QStringLiteral("amxl"));
        QCOMPARE(currentGridId(w), ids.amoxicillin);
        press(w, "RzToolButton3");
        // For a non-admin, 删除 on goods shows nothing and all five goods rows (bz = 3) remain.
        if (!deletes) {
            QVERIFY(prompts.shown.isEmpty());
            QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE bz = 3")), 5);
            return;
        }
        // The question quotes the id and name, is titled 提示 and defaults to No. Afterwards only
        // amoxicillin's row is gone, the grid drops it and SelectedGoodsId is cleared.
        QCOMPARE(prompts.texts(),
                 QStringList{QStringLiteral("[%1]阿莫西林胶囊\n如果发生了业务，删除此商品可能造成数据丢失，确认删除此信息吗？")
                                 .arg(ids.amoxicillin)});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNoDefaultNo);
        QVERIFY(goodsValue(ids.amoxicillin, QStringLiteral("F_spid")).isNull());
        QVERIFY(!goodsValue(ids.yinqiao, QStringLiteral("F_spid")).isNull());
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE bz = 3")), 4);
        QVERIFY(!gridIds(w).contains(ids.amoxicillin));
        QVERIFY(w.SelectedGoodsId.isEmpty());
        // Nothing chosen now: 删除 with the root selected does nothing.
        prompts.clear();
        press(w, "RzToolButton3");
        QVERIFY(prompts.shown.isEmpty());
    }

    void goodsEditorOpensForTheChosenGoods()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const CatalogueIds ids = seedCatalogue();
        ScriptedPrompt prompts;
        Tfmspxx w;
        // fmspxx points at this stack window only for the length of the test; cleanup clears it
        // afterwards.
        fmspxx = &w;
        w.show();
        QStringList seen;
        // Each opened goods editor is recorded as object name, title, RzEdit1, RzLabel2, RzEdit2
        // and RzEdit12, then rejected, so nothing is saved.
        auto record = [&](QDialog *d) {
            seen << d->objectName() + u'|' + d->windowTitle() + u'|' + field<QLineEdit>(d, "RzEdit1")->text() + u'|'
                    + field<QLabel>(d, "RzLabel2")->text() + u'|' + field<QLineEdit>(d, "RzEdit2")->text() + u'|'
                    + field<QLineEdit>(d, "RzEdit12")->text();
            return int(QDialog::Rejected);
        };
        Modal::ScopedHook hook(record);
        // 编辑 and a double-click open the goods; 添加 on a sub-category a new item that starts
        // with the last clicked goods' texts, whichever category that was in.
        clickGoods(w, ids.ganmaoling);
        press(w, "RzToolButton2");
        clickGoods(w, ids.amoxicillin, true);
        clickNode(w, QStringLiteral("[0201]清热剂"));
        press(w, "RzToolButton1");
        QCOMPARE(w.NodeLevel, QStringLiteral("3"));
        // 编辑 and the double-click open fmspbj titled 商品信息 with the goods id and an empty category
        // label. 添加 on [0201] opens 商品编辑： with no id and category 0201, but with amoxicillin's
        // name from the last click.
        QCOMPARE(seen, QStringList({QStringLiteral("fmspbj|商品信息|%1||999感冒灵|密封").arg(ids.ganmaoling),
                                    QStringLiteral("fmspbj|商品信息|%1||阿莫西林胶囊|密封").arg(ids.amoxicillin),
                                    QStringLiteral("fmspbj|商品编辑：||0201|阿莫西林胶囊|密封")}));
    }

    void menuItemAndToolbarButtonOpenOneCatalogue()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedCatalogue();
        wireMenus();
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        // mnuE01 opens the catalogue as the only MDI subwindow, maximized, and sets fmspxx; its
        // query already holds the five goods.
        main.findChild<QAction *>(QStringLiteral("mnuE01"))->trigger();
        QVERIFY(fmspxx);
        QPointer<Tfmspxx> first = fmspxx;
        QCOMPARE(first->objectName(), QStringLiteral("fmspxx"));
        QMdiSubWindow *frame = main.mdiArea()->subWindowList().value(0);
        QVERIFY(frame && frame->widget() == first.data());
        QVERIFY(frame->isMaximized());
        QCOMPARE(first->ADOQuery2()->rowCount(), 5);
        QCOMPARE(main.findChild<QAction *>(QStringLiteral("tbE01"))->text(), QStringLiteral("商品信息&S"));
        // Triggering the toolbar action tbE01 reuses the open window, so the subwindow count stays
        // at 1 and fmspxx stays the same object.
        main.findChild<QAction *>(QStringLiteral("tbE01"))->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(fmspxx, first);
        // 退出 closes and frees it.
        field<QToolButton>(first.data(), "RzToolButton5")->click();
        // Flushes deferred deletes twice, so deletions posted while the first pass runs are
        // processed too; fmspxx is null once the window is gone.
        for (int i = 0; i < 2; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fmspxx);
        QVERIFY(prompts.shown.isEmpty());
        // Removes the wiring set up by wireMenus, so later tests start without it.
        Windows::unwireAll();
    }
};

#include "pspxx_test.moc"
PHARMA_TEST(GoodsCatalogueTest, BothEngines)
