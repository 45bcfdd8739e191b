/*
 * Drives the acceptance window Tfmjhysd by keyboard, toolbar and mouse, and the stock-in audit
 * window Tfmrksh that posts audited acceptances. Both run against a TestDatabase that init fills
 * with two goods, a buyer, a supplier, the locations A区 and B区 in that order, and the BuyProof
 * counter at 1. typeGoods and typeAcceptance start a sheet in a fixed order: 新增, buyer, supplier,
 * goods, then location. Tests that open pickers install a Modal::ScopedHook, either pickFirstRow
 * or takeFirstPlan. ScriptedPrompt records each message and feeds queued answers, so tests enqueue
 * Yes, Ok and No before an audit that asks, reports and offers printing. An acceptance is first
 * audited in Tfmjhysd, which leaves F_transflag 0, and is then posted by the stock-in audit.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "pickfirst.h"
#include "windowdriver.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "app/pdy.h"
#include "app/xd.h"
#include "document/acceptance.h"
#include "document/documentlines.h"
#include "document/purchaseplan.h"
#include "platform/core/money.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/pcgjh.h"
#include "stock/pjhysd.h"
#include "stock/prksh.h"
#include "stock/pxd2.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace docfixture;
using namespace Acceptance;
using Answer = PromptService::Answer;

// The acceptance and the stock-in audit driven by keyboard, toolbar and clicks.
class AcceptanceWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Ids made by init: the two goods (amxl at 12.5, amkl at 3) and the supplier gzyy.
    qint64 mGoods = 0, mOther = 0, mSupplier = 0;

    // Looks up a named child and returns null when there is none. The template keyword is needed
    // because W is a template parameter.
    template <class T, class W>
    static T *child(W &w, const char *name) { return w.template findChild<T *>(QString::fromLatin1(name)); }
    // Clicks toolbar button n. As the prompts in the tests show, 1 begins a sheet, 2 saves, 4
    // audits and 10 deletes.
    static void click(Tfmjhysd &w, int n) { child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(n)))->click(); }
    // The Enter after the text runs the field's lookup.
    static void enter(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    // 新增, buyer and supplier looked up, goods `code` found in row 1: the area drop-down is open.
    void typeGoods(Tfmjhysd &w, const QString &code)
    {
        click(w, 1);
        // The buyer is looked up by staff code zcg and the supplier by code gzyy.
        enter(child<QLineEdit>(w, "RzEdit1"), QStringLiteral("zcg"));
        enter(child<QLineEdit>(w, "RzEdit2"), QStringLiteral("gzyy"));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // The goods code goes into row 1, column 1. Enter on the single match amxl fills the line
        // and opens the location drop-down.
        grid->setCell(1, 1);
        QTest::keyClicks(grid, code);
        QTest::keyClick(grid, Qt::Key_Return);
    }
    // The same and on through the area drop-down by keyboard.
    void typeAcceptance(Tfmjhysd &w, const QString &code = QStringLiteral("amxl"))
    {
        typeGoods(w, code);
        auto *combo = child<QComboBox>(w, "ComboBox1");
        QVERIFY(!combo->isHidden());
        // Index 1 is B区, the second location init inserts. Enter books it and moves the caret to
        // the batch.
        combo->setCurrentIndex(1);
        QTest::keyClick(combo, Qt::Key_Return);
    }

    // The plan picker of 计划单倒入 answered with its first plan.
    static int takeFirstPlan(QDialog *d)
    {
        // Accepts only a plan picker that offers at least one plan. Any other dialog, or an empty
        // picker, is returned with its result untouched, so the import gets no plan.
        if (auto *xd = qobject_cast<Tfmxd2 *>(d); xd && xd->planCount() > 0)
            xd->okClick();
        return d->result();
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        Session::current().checkInOutMode = QStringLiteral("1");
        // Near-expiry days are 0, so a save asks no near-expiry question unless a test raises
        // them, as saveChecksStopTheSave does with 90.
        Session::current().nearExpiryDays = 0;
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 12.5, 0);
        mOther = addGoods(QStringLiteral("阿莫西林颗粒"), QStringLiteral("amkl"), 3, 0);
        addStaff(QStringLiteral("0101"), QStringLiteral("张采购"), QStringLiteral("zcg"));
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc) VALUES ('A区')"));
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc) VALUES ('B区')"));
        // With the counter at 1, the first acceptance saved is JH0000001 and the next JH0000002.
        setCounter(QStringLiteral("BuyProof"), 1);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // The area drop-down over a line opens with its list shown and takes the location clicked
    // in it; the caret moves on to the batch. Closed, one click on its arrow opens it again.
    void locationChosenByMouse()
    {
        ScriptedPrompt prompts;
        Tfmjhysd w;
        // The window is shown and made active because the drop-down's popup and the mouse clicks
        // need a visible window.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        typeGoods(w, QStringLiteral("amxl"));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        auto *combo = child<QComboBox>(w, "ComboBox1");
        QVERIFY(!combo->isHidden());
        // QTRY waits for the popup, which opens by itself once the location cell is reached.
        QTRY_VERIFY(combo->view()->isVisible());
        combo->hidePopup();
        QTRY_VERIFY(!combo->view()->isVisible());

        // With the popup closed, a single click on the arrow reopens it while the box stays shown.
        drive::clickArrow(combo);
        QVERIFY(combo->view()->isVisible());
        QVERIFY(!combo->isHidden());
        QVERIFY(drive::clickItem(combo, QStringLiteral("B区")));
        QTRY_COMPARE(w.lines()->text(1, Location), QStringLiteral("B区"));
        QVERIFY(combo->isHidden());
        QCOMPARE(grid->col(), int(Batch));
        QVERIFY(prompts.texts().isEmpty());

        // Back on the cell, the drop-down shows the line's location.
        grid->setCell(1, Location);
        QCOMPARE(combo->currentText(), QStringLiteral("B区"));
    }

    // The locations are offered in the order they were entered, the first chosen, so Enter
    // books a line into the first one (as a plan import does), whatever their names. The
    // drop-down opens with its list shown and stands over the line's 库区 cell, also after a
    // long goods name has widened the columns before it, and covers no other cell.
    void locationDropDownOverItsCell()
    {
        // Three locations replace init's two, and the combo must list them in the order inserted.
        exec(QStringLiteral("DELETE FROM storeloc"));
        for (const char *name : {"库房", "不合格品库", "前台"})
            exec(QStringLiteral("INSERT INTO storeloc (F_storeloc) VALUES (?)"), {QString::fromUtf8(name)});
        addGoods(QStringLiteral("复方甘草口服溶液（无糖型，儿童用，带量杯）特别长的商品名称"), QStringLiteral("fgc"), 4);
        ScriptedPrompt prompts;
        Tfmjhysd w;
        w.resize(1200, 600);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        auto *combo = child<QComboBox>(w, "ComboBox1");
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("库房"));
        QCOMPARE(combo->itemText(2), QStringLiteral("前台"));
        // The Name column width before any goods are entered, used to prove the widening happened.
        const int nameWidth = grid->columnWidth(Name);

        typeGoods(w, QStringLiteral("fgc"));
        QTRY_VERIFY(combo->view()->isVisible());
        QTRY_VERIFY(grid->columnWidth(Name) > nameWidth);
        const auto cell = [grid](int col) { return grid->visualRect(grid->model()->index(0, col)); };
        QTRY_COMPARE(combo->geometry(), cell(Location));
        // The list hangs under the box where it now stands.
        const QPoint box = combo->mapToGlobal(QPoint(0, 0));
        // In screen coordinates, the popup's left edge must lie within 20 pixels of the box's left
        // edge.
        QTRY_VERIFY2(qAbs(combo->view()->window()->geometry().left() - box.x()) <= 20,
                     qPrintable(QStringLiteral("list at %1, box at %2").arg(combo->view()->window()->geometry().left()).arg(box.x())));
        QVERIFY(!combo->geometry().intersects(cell(Batch)));
        QVERIFY(!combo->geometry().intersects(cell(Unit)));
        // The first location is current, so Enter takes it.
        QCOMPARE(combo->currentText(), QStringLiteral("库房"));

        // Enter in the list takes the first location.
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QTRY_VERIFY(combo->isHidden());
        QVERIFY(!combo->view()->isVisible());
        QCOMPARE(w.lines()->text(1, Location), QStringLiteral("库房"));
        QCOMPARE(grid->col(), int(Batch));
        QVERIFY(prompts.texts().isEmpty());
    }

    // Typed, saved and audited by keyboard; the audit offers the print and leaves the list.
    void keyboardAcceptanceSavedAndAudited()
    {
        ScriptedPrompt prompts;
        Tfmjhysd w;
        typeAcceptance(w);
        DocumentLines *l = w.lines();
        // typeAcceptance leaves the line at B区, quantity 1, the goods price 12.50 and the default
        // quality, with the caret on the batch.
        QCOMPARE(l->text(1, Location), QStringLiteral("B区"));
        QCOMPARE(l->text(1, Qty), QStringLiteral("1"));
        QCOMPARE(l->text(1, Price), QStringLiteral("12.50"));
        QCOMPARE(l->text(1, Quality), QStringLiteral("未见异常"));
        QCOMPARE(child<LineGrid>(w, "RzStringGrid1")->col(), int(Batch));
        // The second status pane names the maker, taken from the session user.
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("制单：admin"));
        click(w, 2);
        // Only the last two messages are compared: the confirmation and the success.
        QCOMPARE(prompts.texts().mid(prompts.texts().size() - 2),
                 QStringList({QStringLiteral("确认要保存验收单吗?"), QStringLiteral("保存成功！！")}));
        // The saved total is 1 × 12.50.
        QCOMPARE(scalar(QStringLiteral("SELECT F_allmoney FROM proofs WHERE F_proofno = 'JH0000001'")).toDouble(), 12.5);
        prompts.clear();
        prompts.answers.clear();
        // Answers for the audit: Yes to confirm, Ok to the success message, No to printing.
        for (Answer a : {Answer::Yes, Answer::Ok, Answer::No})
            prompts.answers.enqueue(a);
        // The audited sheet, still on screen at the print question, names the maker it was stored by.
        QString makerAtPrint;
        // whileOpen runs while each prompt is shown, so the maker pane is read at the moment the
        // print question is up. It is cleared right after the audit so later prompts do not run
        // it.
        prompts.whileOpen = [&] {
            if (prompts.lastText() == QStringLiteral("确认打印吗?"))
                makerAtPrint = child<QLabel>(w, "RzStatusPane2")->text();
        };
        click(w, 4);
        prompts.whileOpen = nullptr;
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要审核验收单吗?"), QStringLiteral("审核成功！！"),
                                               QStringLiteral("确认打印吗?")}));
        QCOMPARE(makerAtPrint, QStringLiteral("制单：admin"));
        QCOMPARE(scalar(QStringLiteral("SELECT f_checkflag FROM proofs")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_transflag FROM proofs")).toInt(), 0); // the stock-in audit posts it
        // After the audit and the declined print, the number label is empty.
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QString());
    }

    // One match keeps a quantity and price already typed; a pick overwrites them.
    void matchKeepsTypedPickOverwrites()
    {
        ScriptedPrompt prompts;
        Modal::ScopedHook hook(pickFirstRow());
        Tfmjhysd w;
        click(w, 1);
        DocumentLines *l = w.lines();
        // amxl matches one goods. am matches both amxl and amkl, so the picker opens and
        // pickFirstRow takes mGoods.
        for (const QString &code : {QStringLiteral("amxl"), QStringLiteral("am")}) {
            l->setText(1, GoodsId, code);
            l->setText(1, Qty, QStringLiteral("4"));
            l->setText(1, Price, QStringLiteral("9"));
            w.goodsLookup(1);
            QCOMPARE(l->text(1, GoodsId), QString::number(mGoods));
            const bool single = code == QLatin1String("amxl");
            QCOMPARE(l->text(1, Qty), single ? QStringLiteral("4") : QStringLiteral("1"));
            // A single match keeps 4 at 9 = 36. The pick resets the quantity to 1 at the goods
            // price, giving 12.50.
            QCOMPARE(l->text(1, Amount), single ? QStringLiteral("36") : QStringLiteral("12.50"));
        }
    }

    // The save's checks leave the form in entry and write nothing.
    void saveChecksStopTheSave_data()
    {
        QTest::addColumn<bool>("withSupplier");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no supplier") << false << "2028-01-01" << "采购员或供应商不能为空";
        QTest::newRow("bad date") << true << "2025-13-45" << "1行日期格式错误";
        // Thirty days from today falls within the 90 days set below, so the save asks about near
        // expiry.
        QTest::newRow("near expiry answered No") << true << QDate::currentDate().addDays(30).toString(Qt::ISODate)
                                                 << "1行为近效期商品，要保存吗?";
    }
    void saveChecksStopTheSave()
    {
        QFETCH(bool, withSupplier);
        QFETCH(QString, expiry);
        QFETCH(QString, expected);
        // Raised to 90 for this test only; init sets it back to 0 before the next one.
        Session::current().nearExpiryDays = 90;
        ScriptedPrompt prompts;
        Tfmjhysd w;
        typeAcceptance(w);
        if (!withSupplier) {
            // Typing in the id takes the looked-up supplier away.
            auto *id = child<QLineEdit>(w, "RzEdit2");
            id->end(false);
            QTest::keyClick(id, Qt::Key_Backspace);
        }
        w.lines()->setText(1, Expiry, expiry);
        prompts.clear();
        prompts.answers.clear();
        // A single No answers the near-expiry question; the other two checks ask nothing.
        for (Answer a : {Answer::No})
            prompts.answers.enqueue(a);
        click(w, 2);
        // Each check fires before the save's confirmation question, since it is the only message
        // recorded.
        QCOMPARE(prompts.texts(), QStringList{expected});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofs")).toInt(), 0);
        QVERIFY(w.session().isEntry());
        // With a supplier, the failing row's expiry cell takes the caret; without one, the caret
        // is not checked.
        if (withSupplier)
            QCOMPARE(child<LineGrid>(w, "RzStringGrid1")->col(), int(Expiry));
    }

    // A goods line whose quantity was erased is not dropped quietly: the save fails naming the
    // line, nothing is written and the sheet stays as typed.
    void erasedQuantityFailsTheSave()
    {
        ScriptedPrompt prompts;
        Tfmjhysd w;
        typeAcceptance(w);
        // A location is set so that only the quantity is left to fail.
        w.lines()->setText(1, Location, QStringLiteral("A区"));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        grid->setCell(1, Qty);
        // Backspace on the quantity cell empties it.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QCOMPARE(w.lines()->text(1, Qty), QString());
        prompts.clear();
        click(w, 2);
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要保存验收单吗?"), QStringLiteral("第1行 数量不能为空")}));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofs")).toInt()
                     + scalar(QStringLiteral("SELECT COUNT(*) FROM proofm")).toInt(), 0);
        QVERIFY(w.session().isEntry());
        QCOMPARE(w.lines()->text(1, Name), QStringLiteral("阿莫西林胶囊"));
    }

    // Batch, quantity and price are drawn bold blue in the rows that take keys (row 1 and
    // every row under a named one), the rest plainly.
    void entryColumnsDrawnBoldBlue()
    {
        Tfmjhysd w;
        QAbstractItemModel *m = child<LineGrid>(w, "RzStringGrid1")->model();
        // Returns 1 for bold and blue, 0 for neither, and -1 for a mix, so a half-applied style
        // fails the compare.
        auto marked = [m](int line, int col) {
            const QModelIndex i = m->index(line - 1, col);
            const bool bold = m->data(i, Qt::FontRole).value<QFont>().bold();
            const bool blue = m->data(i, Qt::ForegroundRole).value<QColor>() == QColor(Qt::blue);
            return bold && blue ? 1 : !bold && !blue ? 0 : -1;
        };
        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        w.lines()->setText(1, Name, QStringLiteral("阿莫西林胶囊"));
        bool row2Announced = false;
        for (const QList<QVariant> &args : changed)
            row2Announced |= args[0].toModelIndex().row() <= 1 && args[1].toModelIndex().row() >= 1;
        QVERIFY(row2Announced);
        for (int col = 1; col < m->columnCount(); ++col) {
            const int expected = col == Batch || col == Qty || col == Price ? 1 : 0;
            QCOMPARE(marked(1, col), expected);
            QCOMPARE(marked(2, col), expected);
            QCOMPARE(marked(3, col), 0);
        }
    }

    // The plan import fills the lines, keeps extra rows, and the audit marks the plan used.
    void planImport()
    {
        // An audited plan GJ0000005 of 2 × 12 = 24 and 2 × 3 = 6, for a total of 30.
        exec(QStringLiteral("INSERT INTO buyjhsps (F_proofno, f_ksid, F_staff, F_allmoney, f_checkflag) "
                            "VALUES ('GJ0000005', ?, '张采购', 30, 1)"), {mSupplier});
        exec(QStringLiteral("INSERT INTO buyjhspm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney) "
                            "VALUES ('GJ0000005', 1, ?, 2, 12, 24)"), {mGoods});
        exec(QStringLiteral("INSERT INTO buyjhspm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney) "
                            "VALUES ('GJ0000005', 2, ?, 2, 3, 6)"), {mOther});
        ScriptedPrompt prompts;
        int offered = -1;
        // Records how many plans the picker offers, and accepts the first when there is one.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfmxd2 *>(d);
            if (!xd)
                return int(QDialog::Rejected);
            offered = xd->planCount();
            if (offered > 0)
                xd->okClick();
            return d->result();
        });
        Tfmjhysd w;
        click(w, 1);
        DocumentLines *l = w.lines();
        l->setText(3, GoodsId, QString::number(mOther));
        l->setText(3, Name, QStringLiteral("阿莫西林颗粒"));
        l->setText(3, Qty, QStringLiteral("1"));
        l->setText(3, Price, QStringLiteral("3"));
        l->recomputeAmount(3);
        l->setText(1, Batch, QStringLiteral("B1"));
        child<QAbstractButton>(w, "RzButton1")->click();
        // One plan is offered; the import sets the plan number and the plan's supplier.
        QCOMPARE(offered, 1);
        QCOMPARE(child<QLineEdit>(w, "RzEdit5")->text(), QStringLiteral("GJ0000005"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit3")->text(), QStringLiteral("广州医药"));
        QCOMPARE(l->text(1, Location), QStringLiteral("A区"));
        QCOMPARE(l->text(1, Batch), QStringLiteral("B1"));
        QCOMPARE(l->text(2, Amount), QStringLiteral("6.00"));
        QCOMPARE(l->text(3, Name), QStringLiteral("阿莫西林颗粒"));
        // The total is 24 + 6 + 3 = 33.
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("33"));
        for (int row = 1; row <= 3; ++row)
            l->setText(row, Expiry, QStringLiteral("2028-01-01"));
        l->setText(3, Location, QStringLiteral("B区"));
        click(w, 2);
        // The saved acceptance refers to the plan in F_ownerno, while the plan's F_bz stays 0
        // until the audit.
        QCOMPARE(scalar(QStringLiteral("SELECT F_ownerno FROM proofs")).toString(), QStringLiteral("GJ0000005"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_bz FROM buyjhsps")).toInt(), 0);
        prompts.answers.clear();
        for (Answer a : {Answer::Yes, Answer::Ok, Answer::No})
            prompts.answers.enqueue(a);
        click(w, 4);
        // After the audit F_bz is 1, and a new sheet's import is offered no plan.
        QCOMPARE(scalar(QStringLiteral("SELECT F_bz FROM buyjhsps")).toInt(), 1);
        click(w, 1);
        offered = -1;
        child<QAbstractButton>(w, "RzButton1")->click();
        QCOMPARE(offered, 0);
    }

    // A price typed beyond the fen is one figure from the plan's keys to the acceptance's
    // stored line: shown, stored and multiplied alike, and the import carries it unchanged.
    void typedPricesOneFigureThroughPlanAndImport()
    {
        struct Typed {
            QString qty, price, priceShown;
        };
        // The first four prices carry a half fen and show rounded up. As a double, 1.005 lies just
        // under 1.005, so rounding the double alone would give 1.00. 12 and 3.45 need no rounding.
        const QList<Typed> table = {
            {QStringLiteral("10"), QStringLiteral("28.745"), QStringLiteral("28.75")},
            {QStringLiteral("3"), QStringLiteral("1.005"), QStringLiteral("1.01")},
            {QStringLiteral("7"), QStringLiteral("0.285"), QStringLiteral("0.29")},
            {QStringLiteral("4"), QStringLiteral("2.675"), QStringLiteral("2.68")},
            {QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("12.00")},
            {QStringLiteral("2.5"), QStringLiteral("3.45"), QStringLiteral("3.45")},
        };
        ScriptedPrompt prompts;
        setCounter(QStringLiteral("buyspproof"), 1);
        {
            Tfmcgjh plan;
            child<QAbstractButton>(plan, "RzToolButton1")->click();
            enter(child<QLineEdit>(plan, "RzEdit1"), QStringLiteral("zcg"));
            enter(child<QLineEdit>(plan, "RzEdit2"), QStringLiteral("gzyy"));
            auto *grid = child<LineGrid>(plan, "RzStringGrid1");
            grid->setCell(1, 1);
            // Each row is typed in the same key order: code, Enter, quantity, Enter, price, Enter.
            // The caret then stands on the remark, and one more Enter starts the next row.
            for (int row = 1; row <= table.size(); ++row) {
                const Typed &t = table[row - 1];
                QCOMPARE(grid->row(), row);
                QTest::keyClicks(grid, QStringLiteral("amxl"));
                QTest::keyClick(grid, Qt::Key_Return); // the goods, then the quantity
                QTest::keyClicks(grid, t.qty);
                QTest::keyClick(grid, Qt::Key_Return);
                QTest::keyClicks(grid, t.price);
                QTest::keyClick(grid, Qt::Key_Return); // on to the remark
                const DocumentLines *l = plan.lines();
                QCOMPARE(l->shownText(row, PurchasePlan::Price), t.priceShown);
                double qty = 0;
                QVERIFY(Money::toNumber(t.qty, &qty));
                // The expected amount multiplies the quantity by the shown price, not the typed
                // one: 10 × 28.75 = 287.50.
                QCOMPARE(l->shownText(row, PurchasePlan::Amount),
                         Money::text(Money::lineFen(qty, Money::fromFen(Money::toFen(t.priceShown.toDouble())))));
                QTest::keyClick(grid, Qt::Key_Return); // the next row
            }
            child<QAbstractButton>(plan, "RzToolButton2")->click();
            QCOMPARE(prompts.lastText(), QStringLiteral("保存成功！！"));
        }
        // The plan is marked audited so the import offers it.
        exec(QStringLiteral("UPDATE buyjhsps SET f_checkflag = 1"));

        Modal::ScopedHook hook(takeFirstPlan);
        Tfmjhysd w;
        click(w, 1);
        child<QAbstractButton>(w, "RzButton1")->click();
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        for (int row = 1; row <= table.size(); ++row) {
            w.lines()->setText(row, Expiry, QStringLiteral("2028-01-01"));
            // Passing through the quantity and the price works the amount out again.
            grid->setCell(row, Qty);
            QTest::keyClick(grid, Qt::Key_Return);
            QTest::keyClick(grid, Qt::Key_Return);
        }
        click(w, 2);
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功！！"));

        // Read back: every line's amount is its quantity times its stored price, the price the
        // grid showed, and the acceptance holds the plan's figures and total.
        auto linesOf = [](const QString &select) {
            QSqlQuery q(select);
            // Quantities are scaled to thousandths and rounded, so 2.5 compares as 2500. Prices
            // and amounts become fen through Money::toFen, so equal money compares as equal
            // integers.
            QList<QList<qint64>> out; // quantity in thousandths, price and amount in fen
            while (q.next())
                out.append({qRound64(q.value(0).toDouble() * 1000), Money::toFen(q.value(1).toDouble()),
                            Money::toFen(q.value(2).toDouble())});
            return out;
        };
        const QList<QList<qint64>> planLines =
            linesOf(QStringLiteral("SELECT F_qty, F_taxprice, F_taxmoney FROM buyjhspm ORDER BY F_index"));
        const QList<QList<qint64>> acceptanceLines =
            linesOf(QStringLiteral("SELECT F_qty, F_taxprice, F_taxmoney FROM proofm ORDER BY F_index"));
        QCOMPARE(planLines.size(), table.size());
        qint64 sum = 0;
        for (int i = 0; i < table.size(); ++i) {
            const QList<qint64> &l = planLines[i];
            QCOMPARE(Money::text(l[1]), table[i].priceShown);
            // Each stored amount equals the quantity times the stored price, and the stored price
            // reads as the grid showed it.
            QCOMPARE(Money::lineFen(l[0] / 1000.0, Money::fromFen(l[1])), l[2]);
            sum += l[2];
        }
        // The import carries every line unchanged, and both headers hold the same sum of line
        // amounts.
        QCOMPARE(acceptanceLines, planLines);
        QCOMPARE(Money::toFen(scalar(QStringLiteral("SELECT F_allmoney FROM buyjhsps")).toDouble()), sum);
        QCOMPARE(Money::toFen(scalar(QStringLiteral("SELECT F_allmoney FROM proofs")).toDouble()), sum);
    }

    // 计划单倒入 puts the plan's buyer and supplier in place of the typed ones; a plan saved
    // without them leaves the typed ones (never a supplier 编码 "0"), and the sheet saves.
    void planImportKeepsWhatThePlanLacks_data()
    {
        QTest::addColumn<bool>("planHasThem");
        QTest::newRow("plan with buyer and supplier") << true;
        QTest::newRow("plan without either") << false;
    }
    void planImportKeepsWhatThePlanLacks()
    {
        QFETCH(bool, planHasThem);
        // A second supplier and a second buyer are typed on the sheet before the import.
        const qint64 typed = addClient(QStringLiteral("华润医药"), QStringLiteral("hryy"));
        addStaff(QStringLiteral("0102"), QStringLiteral("李采购"), QStringLiteral("lcg"));
        exec(QStringLiteral("INSERT INTO buyjhsps (F_proofno, f_ksid, F_staff, F_allmoney, f_checkflag) "
                            "VALUES ('GJ0000005', ?, ?, 24, 1)"),
             {planHasThem ? QVariant(mSupplier) : QVariant(QMetaType::fromType<qlonglong>()),
              planHasThem ? QStringLiteral("张采购") : QString()});
        exec(QStringLiteral("INSERT INTO buyjhspm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney) "
                            "VALUES ('GJ0000005', 1, ?, 2, 12, 24)"), {mGoods});
        ScriptedPrompt prompts;
        Modal::ScopedHook hook(takeFirstPlan);
        Tfmjhysd w;
        click(w, 1);
        enter(child<QLineEdit>(w, "RzEdit1"), QStringLiteral("lcg"));
        enter(child<QLineEdit>(w, "RzEdit2"), QStringLiteral("hryy"));
        child<QAbstractButton>(w, "RzButton1")->click();
        QCOMPARE(child<QLineEdit>(w, "RzEdit5")->text(), QStringLiteral("GJ0000005"));
        // With them, the plan's buyer and supplier id and name replace the typed ones; without
        // them, the typed lcg and hryy stay.
        QCOMPARE(child<QLineEdit>(w, "RzEdit1")->text(), planHasThem ? QStringLiteral("张采购") : QStringLiteral("李采购"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit2")->text(), QString::number(planHasThem ? mSupplier : typed));
        QCOMPARE(child<QLineEdit>(w, "RzEdit3")->text(), planHasThem ? QStringLiteral("广州医药") : QStringLiteral("华润医药"));
        w.lines()->setText(1, Expiry, QStringLiteral("2028-01-01"));
        prompts.clear();
        click(w, 2);
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功！！"));
        // The stored supplier is the one the sheet showed.
        QCOMPARE(scalar(QStringLiteral("SELECT F_ksid FROM proofs")).toLongLong(), planHasThem ? mSupplier : typed);
    }

    // Only the maker deletes; for anybody else 删除 does nothing.
    void deleteByMakerOnly()
    {
        ScriptedPrompt prompts;
        Tfmjhysd w;
        typeAcceptance(w);
        click(w, 2);
        // As another user, delete shows no message and the saved acceptance stays.
        Session::current().user = QStringLiteral("李四");
        prompts.clear();
        click(w, 10);
        QVERIFY(prompts.texts().isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofs")).toInt(), 1);
        Session::current().user = QStringLiteral("admin");
        click(w, 10);
        // Back as the maker, delete asks, confirms, and removes both header and lines.
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要删除JH0000001吗?"), QStringLiteral("删除成功.")}));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofs")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofm")).toInt(), 0);
    }

    // The stock-in audit posts the document last clicked, with the shelves typed, from the
    // stored lines.
    void stockInAuditPostsClickedDocument()
    {
        ScriptedPrompt prompts;
        {
            Tfmjhysd w;
            for (int i = 0; i < 2; ++i) {
                typeAcceptance(w);
                w.lines()->ensureRows(2);
                w.lines()->setText(2, GoodsId, QString::number(mOther));
                w.lines()->setText(2, Name, QStringLiteral("阿莫西林颗粒"));
                w.lines()->setText(2, Location, QStringLiteral("A区"));
                w.lines()->setText(2, Expiry, QStringLiteral("2028-01-01"));
                w.lines()->setText(2, Qty, QStringLiteral("3"));
                click(w, 2);
                click(w, 4);
            }
        }
        // Both are audited but not yet posted.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofs WHERE f_checkflag = 1 AND F_transflag = 0")).toInt(), 2);
        Tfmrksh r;
        auto *list = child<QTableView>(r, "RzDBGrid1");
        QCOMPARE(list->model()->rowCount(), 2);
        // Clicking list row 0 loads JH0000001's lines into the grid.
        r.documentClicked(0);
        auto *grid = child<QTableWidget>(r, "RzStringGrid1");
        // Column 7 shows the line's location. Column 1, the shelf, is blank and editable; column
        // 10 is read-only; and a row below the two lines takes no shelf.
        QCOMPARE(grid->item(0, 7)->text(), QStringLiteral("B区"));
        QCOMPARE(grid->item(0, 1)->text(), QString());
        QVERIFY(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(grid->item(0, 10)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(grid->item(2, 1)->flags() & Qt::ItemIsEditable));
        grid->item(0, 1)->setText(QStringLiteral("A-01"));
        grid->item(0, 10)->setText(QStringLiteral("999")); // not the stored quantity: not posted
        // navNext moves the list to row 1 without loading its lines, so the audit below still
        // posts JH0000001.
        child<QAbstractButton>(r, "navNext")->click();
        QCOMPARE(r.listRow(), 1);
        prompts.clear();
        child<QAbstractButton>(r, "RzBitBtn2")->click();
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要审核此单据吗?"), QStringLiteral("入库审核成功！！")}));
        QCOMPARE(scalar(QStringLiteral("SELECT F_transflag FROM proofs WHERE F_proofno = 'JH0000001'")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_transflag FROM proofs WHERE F_proofno = 'JH0000002'")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_hjh FROM singprof WHERE F_spid = ?"), {mGoods}).toString(), QStringLiteral("A-01"));
        QCOMPARE(scalar(QStringLiteral("SELECT COALESCE(F_hjh, '') FROM singprof WHERE F_spid = ?"), {mOther}).toString(), QString());
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_spid = ?"), {mGoods}).toDouble(), 1.0);
        // The posted document leaves the list, and the audit button stays off until another click.
        QCOMPARE(list->model()->rowCount(), 1);
        QVERIFY(!child<QAbstractButton>(r, "RzBitBtn2")->isEnabled());
    }

    // A return whose stock id names no row fails whole; a return of an existing row lowers it.
    void stockInAuditReturns()
    {
        // An existing stock row of 10 at 2.5 in A区, with goods stock of 10.
        exec(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_ksid) VALUES (?, 'A区', 10, 2.5, ?)"),
             {mGoods, mSupplier});
        exec(QStringLiteral("UPDATE goods SET F_qty = 10 WHERE F_spid = ?"), {mGoods});
        const qint64 row = scalar(QStringLiteral("SELECT MAX(F_id) FROM singprof")).toLongLong();
        // Two audited returns of 4. JT0000001 points at a stock row that does not exist (row +
        // 100); JT0000002 points at the real one.
        for (const auto &[no, kcid] : {std::pair{QStringLiteral("JT0000001"), row + 100}, std::pair{QStringLiteral("JT0000002"), row}}) {
            exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, F_allmoney) "
                                "VALUES (?, ?, '2026-12-01', -1, 1, 10)"), {no, mSupplier});
            exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid, "
                                "f_storeloc) VALUES (?, 1, ?, 4, 2.5, 10, ?, 'A区')"), {no, mGoods, kcid});
        }
        ScriptedPrompt prompts;
        Tfmrksh r;
        r.documentClicked(0);
        child<QAbstractButton>(r, "RzBitBtn2")->click();
        // The failing return shows the failure message, keeps the audit button enabled, and writes
        // no storeacnt or storeproofs row.
        QCOMPARE(prompts.lastText(), QStringLiteral("入库审核成功失败！！"));
        QVERIFY(child<QAbstractButton>(r, "RzBitBtn2")->isEnabled());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM storeacnt")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM storeproofs")).toInt(), 0);
        r.documentClicked(1);
        // Column 14 of the loaded line shows its stock id.
        QCOMPARE(child<QTableWidget>(r, "RzStringGrid1")->item(0, 14)->text(), QString::number(row));
        child<QAbstractButton>(r, "RzBitBtn2")->click();
        QCOMPARE(prompts.lastText(), QStringLiteral("入库审核成功！！"));
        // The return lowers both the stock row and the goods from 10 to 10 − 4 = 6, and writes one
        // 进退 row for that stock row.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {row}).toDouble(), 6.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mGoods}).toDouble(), 6.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM storeacnt WHERE F_iostyle = '进退' AND F_kcid = ?"), {row}).toInt(), 1);
    }

    // Locate moves the list to the one number counted; the lines wait for a click.
    void stockInLocate()
    {
        for (const char *no : {"JH0000011", "JH0000012", "JH0000112"})
            exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, f_proofflag, f_checkflag) VALUES (?, ?, 1, 1)"),
                 {QString::fromLatin1(no), mSupplier});
        ScriptedPrompt prompts;
        Tfmrksh r;
        auto *edit = child<QLineEdit>(r, "RzEdit1");
        // 12 matches both JH0000012 and JH0000112, so an exact number is asked for and the list
        // stays on row 0.
        enter(edit, QStringLiteral("12"));
        QCOMPARE(prompts.lastText(), QStringLiteral("请输入精确单据编号"));
        QCOMPARE(r.listRow(), 0);
        // Lower case still finds JH0000112, the third row.
        enter(edit, QStringLiteral("jh0000112"));
        QCOMPARE(r.listRow(), 2);
        // JT matches nothing, and the audit button is left off.
        enter(edit, QStringLiteral("JT"));
        QCOMPARE(prompts.lastText(), QStringLiteral("没有符合条件的单据"));
        QVERIFY(!child<QAbstractButton>(r, "RzBitBtn2")->isEnabled());
    }
};

#include "pjhysd_test.moc"

PHARMA_TEST(AcceptanceWindowTest, BothEngines)
