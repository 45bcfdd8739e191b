/*
 * Drives the stock and purchase document windows the way a user would, through their numbered tool
 * buttons, the line grid and the edit fields, and checks both what the windows show and what lands
 * in the database. init gives each test a fresh test database, an admin session with check-in mode
 * "0" and no near-expiry days, one goods and one supplier; cleanup deletes the database.
 * ScriptedPrompt records every message and can queue answers. Modal::ScopedHook intercepts modal
 * dialogs so a test can inspect, fill or reject them without blocking. Rows written straight into
 * the tables stand for work done at another workstation while a window is open.
 */
#include "docfixture.h"
#include "windowdriver.h"
#include "pickfirst.h"
#include "qualityfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/docsheetform.h"
#include "app/linegrid.h"
#include "app/xd.h"
#include "document/acceptance.h"
#include "document/documentlines.h"
#include "document/documentstore.h"
#include "document/priceadjustmentsheet.h"
#include "document/pricecorrection.h"
#include "document/qualitysheets.h"
#include "platform/core/transaction.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/pclyp.h"
#include "reports/pspyh.h"
#include "reports/pxqyb.h"
#include "stock/core/transfersheet.h"
#include "stock/pjhbj.h"
#include "stock/pjhjs.h"
#include "stock/pjhjsdx.h"
#include "stock/pjhthd.h"
#include "stock/pdb.h"
#include "stock/pjhysd.h"
#include "stock/ppdd.h"
#include "stock/prksh.h"
#include "stock/psptj.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace docfixture;

namespace {

using drive::child;

// Tool buttons are found by number. Across these tests, 1 starts a new sheet, 2 saves, 3 edits, 4
// audits and 11 prints.
QAbstractButton *button(QWidget &w, int n)
{
    return child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(n)));
}

// The line grid of every document window here shares this object name.
LineGrid *grid(QWidget &w)
{
    return child<LineGrid>(w, "RzStringGrid1");
}

// Enter moves the caret or runs a lookup in these windows, so tests press it rather than only
// setting values.
void enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

// Counts the rows of a whole table, used to prove that a refused save stored nothing.
int count(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// The purchase windows whose sheets another workstation may audit meanwhile.
enum Purchase { Return, Correction, ByAmount, Consignment };

// Any value other than the first three, Consignment included, opens Tfmjhjsdx.
std::unique_ptr<DocSheetForm> purchaseWindow(int which)
{
    switch (which) {
    case Return: return std::make_unique<Tfmjhthd>();
    case Correction: return std::make_unique<Tfmjhbj>();
    case ByAmount: return std::make_unique<Tfmjhjs>();
    default: return std::make_unique<Tfmjhjsdx>();
    }
}

// The sheets printed through the print module, shown modally.
enum Sheet { PriceAdjustment, NearExpiry, Maintenance, DisplayCheck, Stocktaking };

// Stocktaking and any value not listed open Tfmpdd.
std::unique_ptr<DocSheetForm> sheetWindow(int which)
{
    switch (which) {
    case PriceAdjustment: return std::make_unique<Tfmsptj>();
    case NearExpiry: return std::make_unique<Tfmxqyb>();
    case Maintenance: return std::make_unique<Tfmspyh>();
    case DisplayCheck: return std::make_unique<Tfmclyp>();
    default: return std::make_unique<Tfmpdd>();
    }
}

// The sheets that show a line's stock beside the grid.
enum PaneSheet { PanesOfAcceptance, PanesOfTransfer, PanesOfReturn };

// PanesOfReturn opens the same window as the Return purchase sheet.
std::unique_ptr<DocSheetForm> paneWindow(int which)
{
    switch (which) {
    case PanesOfAcceptance: return std::make_unique<Tfmjhysd>();
    case PanesOfTransfer: return std::make_unique<Tfmdb>();
    default: return std::make_unique<Tfmjhthd>();
    }
}

} // namespace

// What the document windows do around their states: a sheet audited at another workstation,
// the print module and 打印, the current row set by the mouse, refusals at the save, and a
// return that could not be posted for want of stock.
class DocumentStatesTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Ids of the goods and supplier that init creates for every test.
    qint64 mGoods = 0, mSupplier = 0;

private slots:
    void init()
    {
        // A new database per test keeps one test's rows out of the next.
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        // stuckReturnPostsAfterTransfer switches this to "1" for its own run, and init resets it
        // before each test.
        Session::current().checkInOutMode = QStringLiteral("0");
        Session::current().nearExpiryDays = 0;
        // The short codes amxl and gzyy are what the tests type into the grid and the supplier
        // field to reach these rows.
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 5, 0);
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // 编辑 and 审核 on a sheet audited elsewhere say so and list what is still open: the
    // other sheet, then (after it went too) nothing, with the grid blanked and only 新增 on.
    void staleListAfterAuditElsewhere_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("return") << int(Return) << QStringLiteral("此单据已审核");
        QTest::newRow("price correction") << int(Correction) << QStringLiteral("单据已审核");
        QTest::newRow("settlement by amount") << int(ByAmount) << QStringLiteral("此单据已审核");
        QTest::newRow("settlement by quantity") << int(Consignment) << QStringLiteral("此单据已审核");
    }
    void staleListAfterAuditElsewhere()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        // Settlement windows keep their sheets in payproofs and the others in proofs, so both the
        // seeding and the simulated audit pick the table by window.
        const bool settlement = which == ByAmount || which == Consignment;
        const QString table = settlement ? QStringLiteral("payproofs") : QStringLiteral("proofs");
        // Two unaudited sheets (f_checkflag 0) for the supplier. The window opens on the later
        // number, as checked below.
        for (const char *no : {"X0000001", "X0000002"}) {
            if (settlement)
                exec(QStringLiteral("INSERT INTO payproofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, f_jsfs) "
                                    "VALUES (?, ?, '2026-12-01', 1, 0, ?)"),
                     {QString::fromLatin1(no), mSupplier, which == ByAmount ? 1 : 2});
            else
                exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag) "
                                    "VALUES (?, ?, '2026-12-01', ?, 0)"),
                     {QString::fromLatin1(no), mSupplier, which == Return ? -1 : 7});
        }
        // Sets the audit flag straight in the table, so the open window still treats the sheet as
        // open.
        auto auditElsewhere = [&](const char *no) {
            exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET f_checkflag = 1 WHERE F_proofno = ?"),
                 {QString::fromLatin1(no)});
        };
        ScriptedPrompt prompts;
        std::unique_ptr<DocSheetForm> w = purchaseWindow(which);
        auto *number = child<QLabel>(*w, "RzLabel4");
        QCOMPARE(number->text(), QStringLiteral("X0000002"));

        auditElsewhere("X0000002");
        // Edit on the sheet audited elsewhere shows the message, drops that sheet from the list
        // and moves to the remaining one. Its supplier id fills RzEdit2, and edit and audit stay
        // available for it.
        button(*w, 3)->click();
        QCOMPARE(prompts.texts(), QStringList{text});
        QCOMPARE(w->session().list(), QStringList{QStringLiteral("X0000001")});
        QCOMPARE(number->text(), QStringLiteral("X0000001"));
        QCOMPARE(child<QLineEdit>(*w, "RzEdit2")->text(), QString::number(mSupplier));
        QVERIFY(button(*w, 3)->isEnabled());
        QVERIFY(button(*w, 4)->isEnabled());

        prompts.clear();
        auditElsewhere("X0000001");
        // This time audit is pressed on the last open sheet. The list empties, number and supplier
        // are blanked, and of buttons 1 to 8 only new stays enabled.
        button(*w, 4)->click();
        QCOMPARE(prompts.texts(), QStringList{text});
        QVERIFY(w->session().list().isEmpty());
        QCOMPARE(number->text(), QString());
        QCOMPARE(child<QLineEdit>(*w, "RzEdit2")->text(), QString());
        QVERIFY(button(*w, 1)->isEnabled());
        for (int b : {2, 3, 4, 5, 6, 7, 8})
            QVERIFY2(!button(*w, b)->isEnabled(), qPrintable(QString::number(b)));
    }

    // 打印 is off while nothing stored is shown and while a sheet is entered; on a stored
    // sheet it opens the print module modally, so nothing behind it can be pressed.
    void printModalAndOffWhileEntering_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("price adjustment") << int(PriceAdjustment);
        QTest::newRow("near-expiry report") << int(NearExpiry);
        QTest::newRow("drug maintenance") << int(Maintenance);
        QTest::newRow("display check") << int(DisplayCheck);
        QTest::newRow("stocktaking") << int(Stocktaking);
    }
    void printModalAndOffWhileEntering()
    {
        QFETCH(int, which);
        ScriptedPrompt prompts;
        QStringList modal;
        // Every modal dialog is recorded by class name and rejected at once, so the test never
        // blocks on it.
        Modal::ScopedHook hook([&](QDialog *d) {
            modal << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
        const DocumentKind *kind = nullptr;
        {
            std::unique_ptr<DocSheetForm> w = sheetWindow(which);
            // The kind is still used after this window is destroyed, so the test relies on it
            // outliving the window.
            kind = &w->kind();
            // A fresh window has no stored sheet to print, and starting a new sheet keeps print
            // off.
            QVERIFY(!button(*w, 11)->isEnabled());
            button(*w, 1)->click();
            QVERIFY(!button(*w, 11)->isEnabled());
        }
        DocumentHead head;
        head.date = QStringLiteral("2026-12-01");
        head.operatorName = QStringLiteral("admin");
        // A sheet with no lines is stored directly through the document store, giving the next
        // window a stored sheet to show.
        const DocResult saved = DocumentStore(*kind).save(head, {});
        QVERIFY2(saved.ok(), qPrintable(saved.reason));

        std::unique_ptr<DocSheetForm> w = sheetWindow(which);
        QCOMPARE(child<QLabel>(*w, "RzLabel4")->text(), saved.number);
        QVERIFY(button(*w, 11)->isEnabled());
        // Print first asks the kind's print question and then opens only Tfmdy modally. Pressing
        // new afterwards turns print off again and save on.
        button(*w, 11)->click();
        QCOMPARE(prompts.lastText(), kind->printQuestion);
        QCOMPARE(modal, QStringList{QStringLiteral("Tfmdy")});
        button(*w, 1)->click();
        QVERIFY(!button(*w, 11)->isEnabled());
        QVERIFY(button(*w, 2)->isEnabled());
    }

    // 修改商品信息 opens the goods of the row clicked last, not of the row typed in last; the
    // panes show that row's goods.
    void editGoodsOfTheRowClicked()
    {
        // A second goods, so the two rows point at different goods. mGoods gets stock 12 so that
        // the pane figure identifies it.
        const qint64 other = addGoods(QStringLiteral("维生素C片"), QStringLiteral("wss"), 3, 7);
        exec(QStringLiteral("UPDATE goods SET F_qty = 12 WHERE F_spid = ?"), {mGoods});
        ScriptedPrompt prompts;
        QString opened;
        // The goods editor is identified by its object name and the goods id in its RzEdit1, for
        // example "fmspbj:" followed by mGoods.
        Modal::ScopedHook hook([&](QDialog *d) {
            if (auto *id = d->findChild<QLineEdit *>(QStringLiteral("RzEdit1")))
                opened = d->objectName() + u':' + id->text();
            return int(QDialog::Rejected);
        });
        Tfmjhysd w;
        // The window is shown at a fixed size because the mouse click below needs real cell
        // geometry.
        w.resize(1200, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        button(w, 1)->click();
        DocumentLines *l = w.lines();
        const QList<qint64> goods{mGoods, other};
        for (int row = 1; row <= 2; ++row) {
            // Lines are filled straight through the model, and line rows count from 1.
            l->setText(row, Acceptance::GoodsId, QString::number(goods[row - 1]));
            l->setText(row, Acceptance::Name, row == 1 ? QStringLiteral("阿莫西林胶囊") : QStringLiteral("维生素C片"));
        }
        // The last key goes into row 2; then row 1 is clicked.
        grid(w)->setCell(2, Acceptance::Batch);
        QTest::keyClicks(grid(w), QStringLiteral("b2"));
        QCOMPARE(l->CurrentRow, 2);
        // Model row 0 is line row 1, so this is the spec cell of the first line.
        const QRect cell = grid(w)->visualRect(l->index(0, Acceptance::Spec));
        QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(l->CurrentRow, 1);
        // The pane follows the clicked row and shows the first goods' stock of 12.
        QCOMPARE(child<QLabel>(w, "RzStatusPane3")->text(), QStringLiteral("12"));
        child<QAbstractButton>(w, "RzButton2")->click();
        QCOMPARE(opened, QStringLiteral("fmspbj:") + QString::number(mGoods));
    }

    // The stock figure beside the grid belongs to the line it was read for: the save reads it
    // again (another workstation moved the stock meanwhile), and the sheet gone after its
    // audit leaves no figure behind.
    void goodsPanesFollowTheSheet_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("pane");
        QTest::newRow("acceptance") << int(PanesOfAcceptance) << QStringLiteral("RzStatusPane3");
        QTest::newRow("transfer") << int(PanesOfTransfer) << QStringLiteral("RzStatusPane2");
        QTest::newRow("return") << int(PanesOfReturn) << QStringLiteral("RzStatusPane2");
    }
    void goodsPanesFollowTheSheet()
    {
        QFETCH(int, which);
        QFETCH(QString, pane);
        // Two locations, used below as the transfer's source and destination.
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc, F_loctype, F_flag) VALUES ('库房', '合格品库', 1), "
                            "('前台', '前台', 0)"));
        addStaff(QStringLiteral("0101"), QStringLiteral("张采购"), QStringLiteral("zcg"));
        exec(QStringLiteral("UPDATE goods SET F_qty = 10 WHERE F_spid = ?"), {mGoods});
        // One batch of 10 in the store, matching the goods stock of 10, so each window shows 10
        // for the line before anything changes.
        exec(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_goodsproofno, F_enddate, F_ksid, "
                            "F_jrdate) VALUES (?, '库房', 10, 5, 'B1', '2028-06-30', ?, '2026-11-01')"),
             {mGoods, mSupplier});
        ScriptedPrompt prompts;
        Modal::ScopedHook hook(pickFirstRow()); // a return's batches come through the pick list
        std::unique_ptr<DocSheetForm> w = paneWindow(which);
        // Answers No to the question about printing after the audit, so the audit does not open
        // the print module. Other prompts get no queued answer.
        prompts.whileOpen = [&] {
            if (prompts.shown.last().text == w->kind().printAfterAuditQuestion)
                prompts.answers.enqueue(PromptService::Answer::No);
        };
        w->resize(1200, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *figure = child<QLabel>(*w, qPrintable(pane));

        button(*w, 1)->click();
        // Staff and supplier codes are entered only where the window has an editable field of that
        // name, since the three windows differ.
        for (const auto &[edit, code] : {std::pair{"RzEdit1", "zcg"}, std::pair{"RzEdit2", "gzyy"}})
            if (auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(edit)); e && !e->isReadOnly()) {
                e->setText(QString::fromLatin1(code));
                enter(e);
            }
        if (which == PanesOfTransfer) {
            for (const auto &[box, location] : {std::pair{"ComboBox2", "库房"}, std::pair{"ComboBox3", "前台"}}) {
                auto *combo = child<QComboBox>(*w, box);
                combo->setCurrentIndex(combo->findText(QString::fromUtf8(location)));
            }
        }
        grid(*w)->setFocus();
        grid(*w)->setCell(1, 1);
        QTest::keyClicks(grid(*w), QStringLiteral("amxl"));
        enter(grid(*w));
        // A filled name column shows that the lookup found amxl. On failure, the recorded messages
        // are printed.
        QVERIFY2(!w->lines()->text(1, 2).isEmpty(), qPrintable(prompts.texts().join(u'|')));
        if (which == PanesOfAcceptance) {
            // The acceptance may show a combo after the goods lookup; Enter leaves it, and the
            // line then gets batch B2.
            if (auto *combo = w->findChild<QComboBox *>(QStringLiteral("ComboBox1")); combo && !combo->isHidden())
                enter(combo);
            w->lines()->setText(1, Acceptance::Batch, QStringLiteral("B2"));
        }
        QCOMPARE(figure->text(), QStringLiteral("10"));

        // Stock changes behind the window's back, as if another workstation had moved it.
        exec(QStringLiteral("UPDATE goods SET F_qty = 12"));
        exec(QStringLiteral("UPDATE singprof SET F_qty = 12"));
        // Saving reads the stock again, so the figure moves from 10 to 12.
        button(*w, 2)->click();
        QVERIFY2(prompts.texts().contains(w->kind().savedText), qPrintable(prompts.texts().join(u'|')));
        QCOMPARE(figure->text(), QStringLiteral("12"));

        prompts.clear();
        // The audit removes the sheet from the window, and the figure goes with it rather than
        // lingering from the last line.
        button(*w, 4)->click();
        QVERIFY2(prompts.texts().contains(w->kind().auditedText), qPrintable(prompts.texts().join(u'|')));
        QCOMPARE(child<QLabel>(*w, "RzLabel4")->text(), QString());
        QCOMPARE(figure->text(), QString());
    }

    // Leaving the grid from the expiry cell of a named line wants a date there: an empty cell
    // gets both messages, a malformed one the second; the caret goes back; a date passes.
    void expiryCheckedWhenLeavingTheGrid_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("acceptance") << -1;
        QTest::newRow("return") << int(Return);
        QTest::newRow("price correction") << int(Correction);
        QTest::newRow("settlement by quantity") << int(Consignment);
    }
    void expiryCheckedWhenLeavingTheGrid()
    {
        QFETCH(int, which);
        ScriptedPrompt prompts;
        // The value -1 in the data table stands for the acceptance window, which has no Purchase
        // value.
        std::unique_ptr<DocSheetForm> w = which < 0 ? std::make_unique<Tfmjhysd>() : purchaseWindow(which);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The window must be active for the focus change below to count as leaving the grid.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        button(*w, 1)->click();
        const int expiry = w->kind().expiryLeaveColumn;
        // Every window in the data table checks the expiry when leaving column 8.
        QCOMPARE(expiry, 8);
        w->lines()->setText(1, 1, QString::number(mGoods));
        w->lines()->setText(1, 2, QStringLiteral("阿莫西林胶囊"));
        auto *elsewhere = child<QLineEdit>(*w, "RzEdit2");
        // Puts the text in the expiry cell, parks the caret there and clears earlier messages.
        // Moving focus to RzEdit2 then triggers the check.
        auto leave = [&](const QString &cell) {
            w->lines()->setText(1, expiry, cell);
            grid(*w)->setFocus();
            grid(*w)->setCell(1, expiry);
            prompts.clear();
            elsewhere->setFocus();
        };
        leave(QString());
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("有效期不能为空"), QStringLiteral("有效期输入格式错误")}));
        // After a refusal, the caret returns to the expiry cell of row 1 and focus stays in the
        // grid.
        QCOMPARE(QPoint(grid(*w)->col(), grid(*w)->row()), QPoint(expiry, 1));
        QCOMPARE(QApplication::focusWidget(), grid(*w));
        // A 13th month is malformed but not empty, so only the format message appears.
        leave(QStringLiteral("2028-13-01"));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("有效期输入格式错误")});
        leave(QStringLiteral("2028-06-30"));
        QVERIFY(prompts.texts().isEmpty());
        // A valid date raises no message and lets the focus leave.
        QCOMPARE(QApplication::focusWidget(), elsewhere);
    }

    // An audited acceptance not yet posted by the stock-in audit can be corrected: offered,
    // saved and audited.
    void correctionOfUnpostedAcceptance()
    {
        // The sheet is audited (f_checkflag 1) but not posted (F_transflag 0), and the correction
        // window still offers it as a source.
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, F_transflag) "
                            "VALUES ('JH0000002', ?, '2026-11-01', 1, 1, 0)"), {mSupplier});
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, f_enddate) "
                            "VALUES ('JH0000002', 1, ?, 10, 5, 50, '2028-06-30')"), {mGoods});
        // With the counter at 1, the new correction's number is JB0000001, the number the queries
        // below read.
        setCounter(QStringLiteral("BuyBJProof"), 1);
        ScriptedPrompt prompts;
        Modal::ScopedHook hook(pickFirstRow());
        Tfmjhbj w;
        button(w, 1)->click();
        auto *supplier = child<QLineEdit>(w, "RzEdit2");
        supplier->setText(QStringLiteral("gzyy"));
        enter(supplier);
        grid(w)->setCell(1, 1);
        // amx is a prefix of the short code, and the hook takes the first row of the pick list.
        QTest::keyClicks(grid(w), QStringLiteral("amx"));
        enter(grid(w));
        using namespace PriceCorrection;
        QCOMPARE(w.lines()->text(1, Source), QStringLiteral("JH0000002"));
        QCOMPARE(w.lines()->text(1, AcceptedQty), QStringLiteral("10"));
        // The two values typed next lead to a stored amount of 1, which equals 2 × 0.5.
        QTest::keyClicks(grid(w), QStringLiteral("2"));
        enter(grid(w));
        QTest::keyClicks(grid(w), QStringLiteral("0.5"));
        enter(grid(w));
        button(w, 2)->click();
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功！！"));
        // The correction's line records its source acceptance in F_remark, which is trimmed before
        // comparing.
        QCOMPARE(scalar(QStringLiteral("SELECT F_remark FROM proofm WHERE f_proofno = 'JB0000001'")).toString().trimmed(),
                 QStringLiteral("JH0000002"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_taxmoney FROM proofm WHERE f_proofno = 'JB0000001'")).toDouble(), 1.0);
        // Answers for the audit's prompts, consumed in this order.
        prompts.answers << PromptService::Answer::Yes << PromptService::Answer::Ok << PromptService::Answer::No;
        button(w, 4)->click();
        QVERIFY2(prompts.texts().contains(QStringLiteral("审核成功！！")), qPrintable(prompts.texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("SELECT f_checkflag FROM proofs WHERE F_proofno = 'JB0000001'")).toInt(), 1);
    }

    // A return whose batch was sold down meanwhile is refused in the stock-in audit with the
    // goods and what is short, stays listed, and posts once a transfer brought the batch back.
    void stuckReturnPostsAfterTransfer()
    {
        // Only this test runs with check-in mode "1".
        Session::current().checkInOutMode = QStringLiteral("1");
        auto stockRow = [&](const char *location, double qty) {
            return scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_goodsproofno, F_enddate, "
                                         "F_ksid, F_jrdate) VALUES (?, ?, ?, 2.5, 'B1', '2028-06-30', ?, '2026-11-01') "
                                         "RETURNING F_id"),
                          {mGoods, QString::fromUtf8(location), qty, mSupplier})
                .toLongLong();
        };
        // Batch B1 is split, 1 in A区 (front) and 5 in B区 (back), 6 in all, matching the goods
        // stock set next.
        const qint64 front = stockRow("A区", 1), back = stockRow("B区", 5);
        exec(QStringLiteral("UPDATE goods SET F_qty = 6 WHERE F_spid = ?"), {mGoods});
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, F_transflag, F_allmoney) "
                            "VALUES ('JT0000001', ?, '2026-12-01', -1, 1, 0, 10)"), {mSupplier});
        // The return takes 4 of batch B1 from the front row, which holds only 1.
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid, "
                            "f_storeloc, f_goodsproofno) VALUES ('JT0000001', 1, ?, 4, 2.5, 10, ?, 'A区', 'B1')"),
             {mGoods, front});
        ScriptedPrompt prompts;
        Tfmrksh r;
        auto *post = child<QAbstractButton>(r, "RzBitBtn2");
        // Selects the first listed sheet, the return, before posting.
        r.documentClicked(0);
        post->click();
        // The shortage is 4 wanted less 1 held, so the message names row 1, the goods and the
        // shortfall of 3.
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要审核此单据吗?"),
                                               QStringLiteral("第1行 阿莫西林胶囊 批次库存不足,还差3"),
                                               QStringLiteral("入库审核成功失败！！")}));
        // The refused return stays listed and can be posted again, and nothing was booked.
        QCOMPARE(child<QTableView>(r, "RzDBGrid1")->model()->rowCount(), 1);
        QVERIFY(post->isEnabled());
        QCOMPARE(count(QStringLiteral("storeacnt")), 0);

        {
            // The transfer runs in its own transaction and is committed before the retry, so the
            // stock-in audit sees it.
            Transaction t;
            // The single line moves all 5 of the back row at 2.5, 12.5 in money, from B区 to A区.
            const DbResult moved = TransferSheet::moveStock(QSqlDatabase::database(), QStringLiteral("DB0000001"),
                                                            QStringLiteral("2026-12-02"), QStringLiteral("B区"),
                                                            QStringLiteral("A区"), {{1, mGoods, back, 5, 2.5, 12.5, {}}});
            QVERIFY2(moved.ok, qPrintable(moved.reason));
            QVERIFY(t.commit());
        }
        prompts.clear();
        post->click();
        // Posting now succeeds and the return leaves the list.
        QCOMPARE(prompts.lastText(), QStringLiteral("入库审核成功！！"));
        QCOMPARE(child<QTableView>(r, "RzDBGrid1")->model()->rowCount(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_transflag FROM proofs WHERE F_proofno = 'JT0000001'")).toInt(), 1);
        // The front row is emptied, while A区 holds 1 + 5 − 4 = 2. So the other 3 came from stock
        // the transfer brought to A区.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {front}).toDouble(), 0.0);
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(F_qty) FROM singprof WHERE F_storeloc = 'A区'")).toDouble(), 2.0);
        // Goods stock falls from 6 to 2, and the booking records 4 returned worth 4 × 2.5 = 10.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mGoods}).toDouble(), 2.0);
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(F_qty) FROM storeacnt WHERE F_iostyle = '进退'")).toDouble(), 4.0);
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(F_money) FROM storeacnt WHERE F_iostyle = '进退'")).toDouble(), 10.0);
    }

    // A return or a settlement without a supplier, or without a line, is refused at the save:
    // nothing is stored and nothing is booked.
    void emptySheetRefused_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("return") << int(Return);
        QTest::newRow("settlement by amount") << int(ByAmount);
        QTest::newRow("settlement by quantity") << int(Consignment);
    }
    void emptySheetRefused()
    {
        QFETCH(int, which);
        // A return keeps its head in proofs, and both settlements keep theirs in payproofs.
        const QString table = which == Return ? QStringLiteral("proofs") : QStringLiteral("payproofs");
        ScriptedPrompt prompts;
        std::unique_ptr<DocSheetForm> w = purchaseWindow(which);
        button(*w, 1)->click();
        button(*w, 2)->click();
        // With no supplier, the save is refused before anything else is checked.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("采购员或供应商不能为空")});
        auto *supplier = child<QLineEdit>(*w, "RzEdit2");
        supplier->setText(QStringLiteral("gzyy"));
        enter(supplier);
        // Enter on the supplier code ran the lookup and filled in the name.
        QCOMPARE(child<QLineEdit>(*w, "RzEdit3")->text(), QStringLiteral("广州医药"));
        prompts.clear();
        button(*w, 2)->click();
        // With a supplier but no line, the save still fails with the kind's own message. The
        // window stays in entry with save enabled.
        QCOMPARE(prompts.texts(), QStringList{w->kind().saveFailedText});
        QVERIFY(w->session().isEntry());
        QVERIFY(button(*w, 2)->isEnabled());
        // Neither the sheet head nor any booking rows were written.
        QCOMPARE(count(table), 0);
        QCOMPARE(count(QStringLiteral("ClientAcnt")), 0);
        QCOMPARE(count(QStringLiteral("clientinfo")), 0);
    }

    // A new retail price with the member price emptied is refused with the row, the caret in
    // the member price; no price changes.
    void emptyMemberPriceRefused()
    {
        // Starting prices: retail 10, member 9.
        exec(QStringLiteral("UPDATE goods SET f_saleprice2 = 10, F_hyj = 9 WHERE F_spid = ?"), {mGoods});
        ScriptedPrompt prompts;
        Modal::ScopedHook hook(pickFirstRow());
        Tfmsptj w;
        button(w, 1)->click();
        grid(w)->setCell(1, 1);
        QTest::keyClicks(grid(w), QStringLiteral("amxl"));
        enter(grid(w));
        using namespace PriceAdjustmentSheet;
        // After the goods lookup, the caret lands in the retail price; Enter after it moves to the
        // member price.
        QCOMPARE(grid(w)->col(), int(Retail));
        QTest::keyClicks(grid(w), QStringLiteral("12"));
        enter(grid(w));
        QCOMPARE(grid(w)->col(), int(Member));
        // Backspace empties the member price cell.
        QTest::keyClick(grid(w), Qt::Key_Backspace);
        QCOMPARE(w.lines()->text(1, Member), QString());
        // The caret is moved away so that the refusal has to bring it back to the member price.
        grid(w)->setCell(1, 1);
        button(w, 2)->click();
        // The refusal names row 1 and returns the caret to the row and column at fault. No price
        // is changed or recorded.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("1行价格错误")});
        QCOMPARE(grid(w)->row(), 1);
        QCOMPARE(grid(w)->col(), int(Member));
        QVERIFY(w.session().isEntry());
        QCOMPARE(count(QStringLiteral("goodsprices")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT f_saleprice2 FROM goods WHERE F_spid = ?"), {mGoods}).toDouble(), 10.0);
    }

    // Maintenance: Enter in the price goes on to the amount, the receipt date and the supplier
    // take keys; after a save, 新增 and Enter through location and shelf start on row 1, where
    // keys are taken and Enter runs the lookup.
    void maintenanceSheetAfterNew()
    {
        // The shop must stay alive for the whole test, so it is kept in a variable that is
        // otherwise unused.
        const qualityfixture::MaintenanceShop shop = qualityfixture::maintenanceShop();
        Q_UNUSED(shop);
        ScriptedPrompt prompts;
        int picks = 0;
        // Only the Tfxd pick dialog is handled: its check box is ticked, its button is clicked and
        // its own result is returned. Any other dialog is rejected.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfxd *>(d);
            if (!xd)
                return int(QDialog::Rejected);
            ++picks;
            xd->findChild<QCheckBox *>(QStringLiteral("RzCheckBox1"))->setChecked(true);
            xd->RzBitBtn1Click();
            return d->result();
        });
        Tfmspyh w;
        w.show();
        button(w, 1)->click();
        grid(w)->setCell(1, 1);
        // Enter on the empty first cell opens the pick once, after which row 2 holds a goods name.
        enter(grid(w));
        QCOMPARE(picks, 1);
        DocumentLines &lines = *w.lines();
        QVERIFY(!lines.text(2, QualitySheets::Name).isEmpty());
        using namespace QualitySheets;
        grid(w)->setCell(2, Price);
        // Enter in the price moves to the amount of the same row.
        enter(grid(w));
        QCOMPARE(QPoint(grid(w)->col(), grid(w)->row()), QPoint(Amount, 2));
        grid(w)->setCell(2, ReceiptDate);
        QTest::keyClicks(grid(w), QStringLiteral("2026-10-01"));
        QCOMPARE(lines.text(2, ReceiptDate), QStringLiteral("2026-10-01"));
        grid(w)->setCell(2, Supplier);
        QTest::keyClicks(grid(w), QStringLiteral("7"));
        QCOMPARE(lines.text(2, Supplier), QStringLiteral("7"));
        button(w, 2)->click();
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
        QCOMPARE(scalar(QStringLiteral("SELECT F_ksid FROM yhdm WHERE F_index = 2")).toInt(), 7);

        button(w, 1)->click();
        auto *location = child<QComboBox>(w, "ComboBox2");
        // Enter walks from the location to the shelf field, and from there into the grid at row 1,
        // column 1.
        enter(location);
        auto *shelf = child<QLineEdit>(w, "RzEdit1");
        QCOMPARE(w.focusWidget(), shelf);
        enter(shelf);
        QCOMPARE(QPoint(grid(w)->col(), grid(w)->row()), QPoint(1, 1));
        // Typed keys stay in the goods id cell until Enter is pressed.
        QTest::keyClicks(grid(w), QStringLiteral("yhy"));
        QCOMPARE(lines.text(1, GoodsId), QStringLiteral("yhy"));
        prompts.clear();
        enter(grid(w));
        // Both due rows were stamped by the save: the lookup ran and found nothing due.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的商品.")});
    }
};

#include "docstates_test.moc"

PHARMA_TEST(DocumentStatesTest, BothEngines)
