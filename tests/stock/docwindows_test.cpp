/*
 * Opens each document window through its menu opener, as the main window does. The test fills a
 * buyer and a supplier, types one goods line by its code, saves with the second toolbar button,
 * and reads the document back through DocumentStore. Each data row gives a menu item and the
 * objectName that the opened form must carry. The main window is created and the menus are wired
 * before the opener runs, and the wiring is removed at the end so the next row starts bare.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/docsheetform.h"
#include "app/linegrid.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "document/documentlines.h"
#include "document/documentstore.h"
#include "platform/prompt.h"
#include "wiring/menuwiring.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace docfixture;

// Every document window, opened by its menu item: one line typed by keyboard, saved, and read
// back through the store. A new kind of document adds a row.
class DocumentWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void typeOneLineAndSave_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("formName");
        QTest::newRow("purchase plan") << QStringLiteral("mnuB01") << QStringLiteral("fmcgjh");
        QTest::newRow("acceptance") << QStringLiteral("mnuB02") << QStringLiteral("fmjhysd");
    }
    void typeOneLineAndSave()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, formName);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const qint64 goods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 12.5, 40);
        addStaff(QStringLiteral("0101"), QStringLiteral("张采购"), QStringLiteral("zcg"));
        addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc) VALUES ('A区')"));
        Session::current().user = QStringLiteral("admin");
        ScriptedPrompt prompts;
        Tfmmain main;
        wireMenus();
        Windows::opener(menuItem)();
        // value(0) gives null when no subwindow opened, and the QVERIFY below catches that.
        QMdiSubWindow *sub = main.mdiArea()->subWindowList().value(0);
        QVERIFY(sub);
        auto *form = qobject_cast<DocSheetForm *>(sub->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), formName);

        form->findChild<QAbstractButton *>(QStringLiteral("RzToolButton1"))->click();
        // The head as a user fills it: a buyer and a supplier, each by its lookup.
        for (const auto &[edit, code] : {std::pair{"RzEdit1", "zcg"}, std::pair{"RzEdit2", "gzyy"}}) {
            // Skips an edit the form does not have, so forms without one of these head fields
            // still run.
            if (auto *e = form->findChild<QLineEdit *>(QString::fromLatin1(edit))) {
                e->setText(QString::fromLatin1(code));
                QTest::keyClick(e, Qt::Key_Return);
            }
        }
        auto *grid = form->findChild<LineGrid *>(QStringLiteral("RzStringGrid1"));
        grid->setCell(1, 1);
        // Looks the goods up by its code rather than its id; the comparison below shows that it
        // resolved to the id.
        QTest::keyClicks(grid, QStringLiteral("amxl"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(form->lines()->text(1, 1), QString::number(goods));
        // A storage-area drop-down over the cell the lookup moved to takes its first entry.
        if (auto *combo = form->findChild<QComboBox *>(QStringLiteral("ComboBox1")); combo && !combo->isHidden())
            QTest::keyClick(combo, Qt::Key_Return);
        form->findChild<QAbstractButton *>(QStringLiteral("RzToolButton2"))->click();
        QVERIFY2(prompts.texts().contains(form->kind().savedText), qPrintable(prompts.texts().join(u'|')));

        // The store is built from the form's own kind, so it reads the same tables the save wrote.
        DocumentStore store(form->kind());
        QStringList list;
        QVERIFY(store.browse(&list).ok);
        // Each row starts from a fresh database, so exactly one document is expected.
        QCOMPARE(list.size(), 1);
        Document doc;
        QVERIFY(store.load(list.first(), &doc).ok());
        QCOMPARE(doc.lines.size(), 1);
        QCOMPARE(doc.lines.first().cells.value(1), QString::number(goods));
        // The operator comes from the Session user set above.
        QCOMPARE(doc.head.operatorName, QStringLiteral("admin"));
        form->close();
        // Wiring is global, so it is removed before the next data row wires it again.
        Windows::unwireAll();
    }
};

#include "docwindows_test.moc"

PHARMA_TEST(DocumentWindowsTest, BothEngines)
