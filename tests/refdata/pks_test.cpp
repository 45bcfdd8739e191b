/*
 * Drives the partner window Tfmks against a seeded test database the way a user would: it clicks
 * tree nodes and grid rows, presses toolbar buttons, types into the locate box and handles each
 * modal dialog through a Modal::ScopedHook lambda. The lambda reads or fills the dialog and
 * returns its result. ScriptedPrompt records every message shown and hands out queued answers, so
 * each test checks both what the user was told and what reached the client table. The helpers find
 * widgets by object name and read ids from the window's ADOQuery2 query. init and cleanup reset
 * the shared Session and the global fmks pointer so that no user or window carries over into the
 * next test.
 */
#include "windowdriver.h"

#include <QLineEdit>
#include "partnerfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/dataset.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "app/xd.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/pgys.h"
#include "refdata/pks.h"
#include "wiring/menuwiring.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using namespace partnerfixture;
using drive::field;
using drive::resultOf;
using drive::showActive;
using drive::typeText;

namespace {

// Finds the tree by object name. findChild returns null when no such child exists, and every
// caller dereferences the result without checking.
QTreeWidget *tree(Tfmks &w)
{
    return w.findChild<QTreeWidget *>(QStringLiteral("RzTreeView1"));
}

QTableView *grid(Tfmks &w)
{
    return w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
}

// QTreeWidgetItemIterator walks the tree in pre-order, so the root caption comes first and its
// children follow in display order.
QStringList treeCaptions(Tfmks &w)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree(w)); *it; ++it)
        out << (*it)->text(0);
    return out;
}

// Reads F_ksid from the window's query row by row rather than from the view, so hidden grid
// columns do not affect the list.
QList<qint64> gridIds(Tfmks &w)
{
    QList<qint64> out;
    for (int r = 0; r < w.ADOQuery2()->rowCount(); ++r)
        out << w.ADOQuery2()->value(r, QStringLiteral("F_ksid")).toLongLong();
    return out;
}

// Returns 0 when the grid has no current index; the tests treat 0 as "no current row".
qint64 currentGridId(Tfmks &w)
{
    const QModelIndex i = grid(w)->currentIndex();
    return i.isValid() ? w.ADOQuery2()->value(i.row(), QStringLiteral("F_ksid")).toLongLong() : 0;
}

// Clicks the centre of the item's rectangle instead of calling setCurrentItem, so the window
// reacts through the same mouse path a user triggers. A failed QVERIFY2 returns only from this
// helper.
void clickNode(Tfmks &w, const QString &caption)
{
    const auto found = tree(w)->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY2(!found.isEmpty(), qPrintable(caption));
    QTest::mouseClick(tree(w)->viewport(), Qt::LeftButton, {}, tree(w)->visualItemRect(found.first()).center());
}

// Maps the id to its query row, then clicks the f_clientname cell. The cell is scrolled into view
// first, because the centre of an off-screen cell would miss the viewport.
void clickPartner(Tfmks &w, qint64 id)
{
    const int row = int(gridIds(w).indexOf(id));
    QVERIFY2(row >= 0, qPrintable(QString::number(id)));
    const QModelIndex index = grid(w)->model()->index(row, w.ADOQuery2()->fieldIndex(QStringLiteral("f_clientname")));
    grid(w)->scrollTo(index);
    QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {}, grid(w)->visualRect(index).center());
}

void press(Tfmks &w, const char *button)
{
    field<QToolButton>(&w, button)->click();
}

// Sets the whole text at once and presses Return, so the search runs a single time on the final
// text.
void locate(Tfmks &w, const QString &text)
{
    auto *box = field<QLineEdit>(&w, "RzEdit1");
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

// What the editor showed when it opened.
struct EditorSeen {
    // Filled in the same order as the initializer in seenIn; reordering these fields silently
    // mismatches the captured values.
    QString title, typeLabel, id, name, shortCode;
    bool idReadOnly = false, nonDrug = false;
    // Stays false unless a hook captured the dialog, which separates "never shown" from "shown
    // with empty fields".
    bool opened = false;
};

// Captures the editor as it opened, before the hook types anything, so the test sees the window's
// own defaults.
EditorSeen seenIn(QDialog *d)
{
    return {d->windowTitle(),
            field<QLabel>(d, "RzLabel1")->text(),
            field<QLineEdit>(d, "RzEdit1")->text(),
            field<QLineEdit>(d, "RzEdit2")->text(),
            field<QLineEdit>(d, "RzEdit3")->text(),
            field<QLineEdit>(d, "RzEdit1")->isReadOnly(),
            field<QCheckBox>(d, "RzCheckBox1")->isChecked(),
            true};
}

} // namespace

// Each slot builds its own database and seeds it. Ids therefore differ from test to test and are
// only ever compared through the returned Ids, never as literals.
class PartnerWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Session::current() = Session(); }
    void cleanup()
    {
        Session::current() = Session();
        // menuItemsOpenTheWindows expects the menu action to set fmks, so a pointer left over from
        // an earlier test must not remain.
        fmks = nullptr;
    }

    void treeAndGridByType()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        Tfmks w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("客商信息"));
        QCOMPARE(treeCaptions(w), QStringList({"客商信息", "[01]供应商", "[02]生产企业", "[03]购货单位"}));
        QStringList titles;
        for (int c = 0; c < grid(w)->model()->columnCount(); ++c)
            if (!grid(w)->isColumnHidden(c))
                titles << grid(w)->model()->headerData(c, Qt::Horizontal).toString();
        // Only visible columns are compared, so columns the grid hides can stay in the query.
        QCOMPARE(titles, QStringList({"编号", "客商名称", "地址", "电话", "联系人", "助记符", "客商类型", "邮政编码"}));
        // At first every partner but the non-drug supplier.
        QCOMPARE(gridIds(w), (QList<qint64>{ids.guangyao, ids.jiuzhoutong, ids.sanjiu, ids.hospital}));
        // The non-drug box starts hidden and only appears after the toolbar double-click tested
        // later.
        QVERIFY(field<QCheckBox>(&w, "RzCheckBox1")->isHidden());

        clickPartner(w, ids.sanjiu);
        QCOMPARE(w.SelectedPartnerId, QString::number(ids.sanjiu));
        clickNode(w, QStringLiteral("[01]供应商"));
        QCOMPARE(w.NodeCode, QStringLiteral("01"));
        QCOMPARE(w.NodeText, QStringLiteral("[01]供应商"));
        // A tree click clears the chosen partner, so 编辑 and 删除 have nothing to act on until a row
        // is clicked again.
        QVERIFY(w.SelectedPartnerId.isEmpty());
        QCOMPARE(gridIds(w), (QList<qint64>{ids.guangyao, ids.jiuzhoutong}));
        clickNode(w, QStringLiteral("[03]购货单位"));
        // No seeded partner has type 03. The untyped partner shows only under the root, which the
        // count of 4 below confirms.
        QVERIFY(gridIds(w).isEmpty());
        clickNode(w, QStringLiteral("客商信息"));
        QVERIFY(w.NodeCode.isEmpty());
        QCOMPARE(gridIds(w).size(), 4);
    }

    // A new supplier with its short code, then marked non-drug: it leaves the grid until the
    // hidden box is brought out and ticked, and the supplier list shows it all along.
    void addEditAndTheHiddenBox()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        ScriptedPrompt prompts;
        Tfmks w;
        w.show();
        // The supplier node is selected first, which is why the new partner's type label reads
        // "01".
        clickNode(w, QStringLiteral("[01]供应商"));

        EditorSeen added;
        QString shortCodeAfterLeaving;
        {
            // The hook receives the editor when it opens, and its return value becomes the dialog
            // result that the button press sees.
            Modal::ScopedHook hook([&](QDialog *d) {
                added = seenIn(d);
                // A focus failure only warns, so the typing checks still run.
                if (!showActive(d))
                    qWarning("editor not active");
                auto *name = field<QLineEdit>(d, "RzEdit2");
                name->setFocus();
                typeText(name, QStringLiteral("国药控股"));
                // Tab leaves the name field, which is when the short code gets filled in; reading
                // RzEdit3 only after this checks that timing.
                QTest::keyClick(name, Qt::Key_Tab);
                shortCodeAfterLeaving = field<QLineEdit>(d, "RzEdit3")->text();
                field<QLineEdit>(d, "RzEdit5")->setText(QStringLiteral("0571-88776655"));
                field<QPushButton>(d, "RzBitBtn1")->click();
                return resultOf(d);
            });
            // The block scope removes this hook before the edit step installs its own.
            press(w, "RzToolButton1");
        }
        QCOMPARE(added.title, QStringLiteral("客商信息编辑"));
        QCOMPARE(added.typeLabel, QStringLiteral("01"));
        // A new partner has no id yet, and the id field cannot be typed into.
        QVERIFY(added.id.isEmpty() && added.idReadOnly);
        QCOMPARE(shortCodeAfterLeaving, QStringLiteral("gykg"));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("数据更新成功")});
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT F_ksid, F_clientno, F_simplename, f_flag, F_kslx, F_telephone FROM client"
                                      " WHERE F_clientname = '国药控股'")));
        QVERIFY(q.next());
        const qint64 id = q.value(0).toLongLong();
        QCOMPARE(q.value(1).toString(), QStringLiteral("01"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("gykg"));
        // Both f_flag and F_kslx are 0 for a partner saved without the non-drug tick.
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toString(), QStringLiteral("0571-88776655"));
        // The new id follows the two seeded suppliers already under [01].
        QCOMPARE(gridIds(w), (QList<qint64>{ids.guangyao, ids.jiuzhoutong, id}));

        // Edited with 非药品供应商 ticked: stored, and no longer listed.
        prompts.clear();
        clickPartner(w, id);
        EditorSeen edited;
        {
            Modal::ScopedHook hook([&](QDialog *d) {
                edited = seenIn(d);
                field<QCheckBox>(d, "RzCheckBox1")->setChecked(true);
                field<QPushButton>(d, "RzBitBtn1")->click();
                return resultOf(d);
            });
            press(w, "RzToolButton2");
        }
        QCOMPARE(edited.id, QString::number(id));
        QVERIFY(edited.idReadOnly);
        QCOMPARE(edited.name, QStringLiteral("国药控股"));
        QCOMPARE(edited.shortCode, QStringLiteral("gykg"));
        // The box still shows the stored flag 0, because the capture ran before the tick.
        QVERIFY(!edited.nonDrug);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("数据更新成功")});
        QCOMPARE(partnerValue(id, QStringLiteral("f_flag")).toInt(), 1);
        QCOMPARE(partnerValue(id, QStringLiteral("F_clientno")).toString(), QStringLiteral("01"));
        QVERIFY(!gridIds(w).contains(id));
        // Saving also clears the chosen partner, just as a tree click does.
        QVERIFY(w.SelectedPartnerId.isEmpty());

        // The box appears on a double-click on the toolbar and counts from the next tree click.
        auto *box = field<QCheckBox>(&w, "RzCheckBox1");
        auto *toolbar = field<QWidget>(&w, "RzToolbar1");
        // Double-clicks 5 px inside the right edge of the toolbar, at mid-height.
        QTest::mouseDClick(toolbar, Qt::LeftButton, {}, QPoint(toolbar->width() - 5, toolbar->height() / 2));
        QVERIFY(box->isVisible());
        box->setChecked(true);
        // Ticking the box does not reload the grid by itself; the next tree click applies it.
        QVERIFY(!gridIds(w).contains(id));
        clickNode(w, QStringLiteral("[01]供应商"));
        // With the box ticked, [01] lists the non-drug suppliers too, both the seeded one and the
        // edited one.
        QCOMPARE(gridIds(w), (QList<qint64>{ids.guangyao, ids.jiuzhoutong, ids.oddments, id}));

        // The other list window shows all six partners, whatever their flag or type.
        Tfmgys list;
        list.show();
        QList<qint64> listed;
        for (int r = 0; r < list.query()->rowCount(); ++r)
            listed << list.query()->value(r, QStringLiteral("F_ksid")).toLongLong();
        QCOMPARE(listed, (QList<qint64>{ids.guangyao, ids.jiuzhoutong, ids.sanjiu, ids.oddments, ids.hospital, id}));
    }

    void addFilesUnderTheCurrentNodeAndRootPartnersCanBeEdited()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        ScriptedPrompt prompts;
        Tfmks w;
        w.show();
        QStringList labels;
        // One hook serves both adds. It rejects each so nothing is saved and collects only the
        // type label.
        Modal::ScopedHook hook([&](QDialog *d) {
            labels << field<QLabel>(d, "RzLabel1")->text();
            return int(QDialog::Rejected);
        });
        // The node made current by the keyboard counts, not the one clicked before.
        clickNode(w, QStringLiteral("[01]供应商"));
        tree(w)->setFocus();
        // Key_Down moves the current item from [01] to [02] without a click, and the add that
        // follows uses [02].
        QTest::keyClick(tree(w), Qt::Key_Down);
        QCOMPARE(tree(w)->currentItem()->text(0), QStringLiteral("[02]生产企业"));
        press(w, "RzToolButton1");
        clickNode(w, QStringLiteral("客商信息"));
        press(w, "RzToolButton1");
        // Adding from the root gives an empty type label.
        QCOMPARE(labels, QStringList({"02", ""}));

        // A partner without a type is listed under the root only, and chosen by a click.
        QVERIFY(gridIds(w).contains(ids.hospital));
        clickPartner(w, ids.hospital);
        QCOMPARE(w.SelectedPartnerId, QString::number(ids.hospital));
        labels.clear();
        // Installed while the first hook is still alive, yet the dialog reaches this later hook,
        // as the single name collected below shows.
        Modal::ScopedHook editHook([&](QDialog *d) {
            labels << field<QLineEdit>(d, "RzEdit2")->text();
            return int(QDialog::Rejected);
        });
        press(w, "RzToolButton2");
        QCOMPARE(labels, QStringList{QStringLiteral("市第一医院")});
        // Closed without saving: nothing chosen any more, 编辑 opens nothing.
        QVERIFY(w.SelectedPartnerId.isEmpty());
        // Rejecting the editor cleared the selection, so this press opens no dialog.
        press(w, "RzToolButton2");
        QCOMPARE(labels.size(), 1);
        QVERIFY(prompts.shown.isEmpty());
    }

    // Only "admin" may delete. Surrounding blanks are ignored but case is not: "Admin" is refused.
    void onlyAdminDeletesTheClickedPartner_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("admin") << QStringLiteral("admin") << true;
        QTest::newRow("admin with blanks") << QStringLiteral(" admin ") << true;
        QTest::newRow("Admin") << QStringLiteral("Admin") << false;
        QTest::newRow("clerk") << QStringLiteral("clerk") << false;
    }
    void onlyAdminDeletesTheClickedPartner()
    {
        QFETCH(QString, user);
        QFETCH(bool, deletes);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        Session::current().user = user;
        ScriptedPrompt prompts;
        Tfmks w;
        w.show();
        // After a tree click nothing is chosen: nothing is asked or deleted.
        clickPartner(w, ids.sanjiu);
        clickNode(w, QStringLiteral("[01]供应商"));
        // Moving the grid's current index without a click does not choose a partner.
        grid(w)->setCurrentIndex(grid(w)->model()->index(1, 1));
        press(w, "RzToolButton3");
        QVERIFY(prompts.shown.isEmpty());
        // Five partners are seeded in total.
        QCOMPARE(partnerCount(), 5);

        // The partner clicked, though the grid moved on since.
        clickPartner(w, ids.guangyao);
        // Locating moves the grid's current row to another partner, but the delete below still
        // targets the partner that was clicked.
        locate(w, QStringLiteral("jzt"));
        QCOMPARE(currentGridId(w), ids.jiuzhoutong);
        // The first confirmation is answered No, so the first press asks and keeps the row.
        prompts.answers << PromptService::Answer::No;
        press(w, "RzToolButton3");
        if (!deletes) {
            QVERIFY(prompts.shown.isEmpty());
            QCOMPARE(partnerCount(), 5);
            return;
        }
        QCOMPARE(prompts.texts(),
                 QStringList{QStringLiteral("如果发生了业务，删除此客商可能造成数据丢失，确认删除此信息吗？")});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNoDefaultNo);
        QCOMPARE(partnerCount(), 5);
        press(w, "RzToolButton3");
        // A null value means the lookup found no row, so the partner is gone.
        QVERIFY(partnerValue(ids.guangyao, QStringLiteral("F_ksid")).isNull());
        QCOMPARE(partnerCount(), 4);
        // Only one partner is left under [01] after the delete.
        QCOMPARE(gridIds(w), QList<qint64>{ids.jiuzhoutong});
        QVERIFY(w.SelectedPartnerId.isEmpty());
    }

    void locateBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // the partner located, "message", or "pick:<rows>"
        QTest::newRow("id") << QStringLiteral("id:sanjiu") << QStringLiteral("华润三九");
        QTest::newRow("short code") << QStringLiteral("JZT") << QStringLiteral("九州通医药");
        // "gy" matches two listed partners; the non-drug supplier is left out of the pick list.
        QTest::newRow("several") << QStringLiteral("gy") << QStringLiteral("pick:2");
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringLiteral("message");
        // Quotes in the typed text are matched literally and find nothing.
        QTest::newRow("quote") << QStringLiteral("' or '1'='1") << QStringLiteral("message");
        // Empty text lists all five partners in the pick list.
        QTest::newRow("empty lists every partner") << QString() << QStringLiteral("pick:5");
    }
    void locateBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        // The partner's id is only known after seeding, so the placeholder row is given the real
        // id here.
        if (typed == u"id:sanjiu")
            typed = QString::number(ids.sanjiu);
        ScriptedPrompt prompts;
        Tfmks w;
        w.show();
        // A partner is clicked first so the test can check that locating leaves the choice
        // unchanged.
        clickPartner(w, ids.hospital);
        QString picked;
        Modal::ScopedHook hook([&](QDialog *d) {
            // Only Tfxd dialogs count as pick lists; any other dialog leaves picked empty.
            if (auto *xd = qobject_cast<Tfxd *>(d))
                picked = QStringLiteral("pick:%1").arg(xd->rowCount());
            return int(QDialog::Rejected);
        });
        locate(w, typed);
        if (expected == u"message") {
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的单据")});
            QCOMPARE(prompts.shown.first().icon, PromptService::Icon::None);
            // A miss leaves the grid's current row where it was.
            QCOMPARE(currentGridId(w), ids.hospital);
        } else if (expected.startsWith(u"pick:")) {
            QCOMPARE(picked, expected);
            QVERIFY(prompts.shown.isEmpty());
        } else {
            QVERIFY(picked.isEmpty());
            QVERIFY(prompts.shown.isEmpty());
            // A single match moves the current row directly, with no pick list.
            QCOMPARE(w.ADOQuery2()->value(grid(w)->currentIndex().row(), QStringLiteral("f_clientname")).toString(),
                     expected);
        }
        // Locating never chooses a partner for 编辑 and 删除; nothing is written.
        QCOMPARE(w.SelectedPartnerId, QString::number(ids.hospital));
        QCOMPARE(partnerCount(), 5);
    }

    void pickListPreviewsAndMovesTheGrid()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        ScriptedPrompt prompts;
        Tfmks w;
        w.show();
        QStringList columns;
        QString previewed;
        // Records the pick list's column names, clicks row 1 to see the preview, then chooses row
        // 0 and confirms.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfxd *>(d);
            for (int c = 0; c < xd->ADOQuery1()->columnCount(); ++c)
                columns << xd->ADOQuery1()->fieldName(c);
            QTest::mouseClick(xd->grid()->viewport(), Qt::LeftButton, {},
                              xd->grid()->visualRect(xd->grid()->model()->index(1, 1)).center());
            // Clicking a row writes its id into the locate box while the list is still open.
            previewed = field<QLineEdit>(&w, "RzEdit1")->text();
            // The non-drug supplier is not listed; the listed one is chosen.
            xd->grid()->setCurrentIndex(xd->grid()->model()->index(0, 1));
            field<QPushButton>(d, "RzBitBtn1")->click();
            return resultOf(d);
        });
        locate(w, QStringLiteral("gy"));
        QCOMPARE(columns, QStringList({"编号", "名称", "电话", "地址", "联系人", "简码"}));
        // Row 1 of the "gy" list previews the seeded non-drug supplier.
        QCOMPARE(previewed, QString::number(ids.oddments));
        QCOMPARE(field<QLineEdit>(&w, "RzEdit1")->text(), QString::number(ids.guangyao));
        // Confirming row 0 leaves both the box and the grid on that partner.
        QCOMPARE(currentGridId(w), ids.guangyao);
        QVERIFY(prompts.shown.isEmpty());
    }

    void databaseErrorsAreShownAndTheWindowsStay()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        Session::current().user = QStringLiteral("admin");
        ScriptedPrompt prompts;
        Tfmks w;
        w.show();
        // Another workstation deletes the partner while it is being edited: not "saved".
        clickPartner(w, ids.sanjiu);
        bool stayedOpen = false;
        {
            Modal::ScopedHook hook([&](QDialog *d) {
                // Showing the dialog makes stayedOpen measure whether the failed save closed it.
                d->show();
                QSqlQuery q;
                // Deletes the row behind the editor's back, so the window's update touches no row.
                q.prepare(QStringLiteral("DELETE FROM client WHERE F_ksid = ?"));
                q.addBindValue(ids.sanjiu);
                q.exec();
                field<QLineEdit>(d, "RzEdit2")->setText(QStringLiteral("华润三九医药"));
                field<QPushButton>(d, "RzBitBtn1")->click();
                stayedOpen = d->isVisible();
                d->hide();
                return int(QDialog::Rejected);
            });
            press(w, "RzToolButton2");
        }
        QVERIFY(stayedOpen);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("保存客商信息失败")});
        // Four are left because the hook's delete went through.
        QCOMPARE(partnerCount(), 4);

        // The table cannot be written at all.
        prompts.clear();
        QSqlQuery q;
        // Renaming the table makes every later statement on client fail.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE client RENAME TO client_away")));
        clickPartner(w, ids.guangyao);
        press(w, "RzToolButton3");
        QCOMPARE(prompts.texts().last(), QStringLiteral("删除客商信息失败"));
        // A failed delete keeps the chosen partner.
        QCOMPARE(w.SelectedPartnerId, QString::number(ids.guangyao));
        QVERIFY(w.isVisible());
    }

    void menuItemsOpenTheWindows()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        // Connects the menu actions to the windows; unwireAll at the end disconnects them again.
        wireMenus();
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        QCOMPARE(main.findChild<QAction *>(QStringLiteral("tbE02"))->text(), QStringLiteral("客商信息&K"));
        main.findChild<QAction *>(QStringLiteral("mnuE02"))->trigger();
        QVERIFY(fmks);
        QVERIFY(drive::activeAgain(&main));
        QPointer<Tfmks> first = fmks;
        // The toolbar action reuses the open window, so there is still one subwindow and fmks is
        // unchanged.
        main.findChild<QAction *>(QStringLiteral("tbE02"))->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(fmks, first);
        QVERIFY(main.mdiArea()->subWindowList().first()->isMaximized());
        // The root view shows four rows, with the non-drug supplier excluded.
        QCOMPARE(first->ADOQuery2()->rowCount(), 4);

        QString opened;
        {
            Modal::ScopedHook hook([&](QDialog *d) {
                opened = d->objectName() + u'|' + d->windowTitle();
                return int(QDialog::Rejected);
            });
            // mnuD07 opens the list window as a modal dialog, which the hook identifies by object
            // name and title.
            main.findChild<QAction *>(QStringLiteral("mnuD07"))->trigger();
        }
        QCOMPARE(opened, QStringLiteral("fmgys|客商信息表"));

        // 退出 closes and frees the partner window.
        field<QToolButton>(first.data(), "RzToolButton4")->click();
        // Flushes DeferredDelete events twice so that the window closed by 退出 is freed before fmks
        // is checked.
        for (int i = 0; i < 2; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fmks);
        QVERIFY(prompts.shown.isEmpty());
        // Removes the menu wiring so later tests start without it.
        Windows::unwireAll();
    }
};

#include "pks_test.moc"
PHARMA_TEST(PartnerWindowTest, BothEngines)
