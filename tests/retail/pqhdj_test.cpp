/*
 * Tests the shortage register window Tfmqhdj against a fresh test database per test. init seeds
 * two goods, only one of them accepted from 甲公司. Each test drives the window's edits, date
 * pickers, buttons and menu action while a ScriptedPrompt supplies the answers and file names.
 * Entries are typed as code, quantity and remark, with Enter moving the focus, and a Yes writes a
 * qhdj row. 查询 fills list() with the entries plus the audited acceptance totals in zz. The other
 * tests cover delete, xlsx export, the single tool window the counter opens through fmqhdj, and
 * that every box of that window hangs from it.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"
#include "xlsxread.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/dataset.h"
#include "app/pmain.h"
#include "app/xd.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/windowowner.h"
#include "retail/plskp.h"
#include "retail/pqhdj.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace docfixture;

namespace {

// An Enter that looks goods up reads them with a 查询.
void enter(QLineEdit *edit, const QString &text)
{
    // A failing QVERIFY here returns only from enter; the calling test keeps running to its own
    // next check.
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(drive::activeAgain(edit->window()));
}

QLineEdit *edit(Tfmqhdj &w, const char *name)
{
    return drive::field<QLineEdit>(&w, name);
}

QString pane(Tfmqhdj &w)
{
    return drive::field<QLabel>(&w, "RzStatusPane1")->text();
}

void query(Tfmqhdj &w, const QString &from, const QString &to, const QString &type = QString())
{
    drive::field<QDateEdit>(&w, "RzDateTimePicker2")->setDate(QDate::fromString(to, Qt::ISODate));
    drive::field<QDateEdit>(&w, "RzDateTimePicker1")->setDate(QDate::fromString(from, Qt::ISODate));
    edit(w, "RzEdit4")->setText(type);
    drive::press(w, "RzBitBtn1");
}

QStringList column(DataSet *list, const QString &field)
{
    QStringList out;
    for (int r = 0; list->isOpen() && r < list->rowCount(); ++r)
        out << (list->value(r, field).isNull() ? QString() : list->value(r, field).toString());
    return out;
}

void addEntry(const QString &date, qint64 goods, double qty)
{
    exec(QStringLiteral("INSERT INTO qhdj (F_date, F_spid, F_dhsj, F_dj, F_remark, F_djr) VALUES (?, ?, ?, 2, '', 'admin')"),
         {date, goods, qty});
}

void addReceipt(const QString &no, const QString &date, qint64 goods, double qty, int checked)
{
    exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag) VALUES (?, 0, ?, 1, ?)"),
         {no, date, checked});
    exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice) VALUES (?, 1, ?, ?, 2)"),
         {no, goods, qty});
}

// The pick list answered with the goods `id`; any other dialog is cancelled.
int chooseGoods(QDialog *d, qint64 id)
{
    auto *xd = qobject_cast<Tfxd *>(d);
    if (!xd)
        return int(QDialog::Rejected);
    // Chooses the row by the goods id's text, then accepts with RzBitBtn1.
    drive::chooseRow(*xd, QString::number(id));
    drive::press(xd, "RzBitBtn1");
    return drive::resultOf(d);
}

} // namespace

// The shortage register: hand entries, the day and period lists, delete and export.
class ShortageRegisterWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    qint64 mG = 0;     // accepted from 甲公司
    qint64 mNever = 0; // never accepted
    // The server's date as text, compared with F_date of a saved entry.
    QString mToday;

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        // The saved entry's F_djr must equal this user.
        Session::current().user = QStringLiteral("张三");
        mToday = ServerDateText();
        mG = addGoods(QStringLiteral("阿莫西林"), QStringLiteral("amxl"), 2);
        mNever = addGoods(QStringLiteral("板蓝根"), QStringLiteral("blg"), 3.5);
        // The client is named with spaces around it, yet handEntry expects the remark 甲公司, so the
        // name is trimmed when it is filled in.
        addAcceptance(QStringLiteral("ys0000001"), QStringLiteral("2026-01-05"), addClient(QStringLiteral(" 甲公司 "), QStringLiteral("jgs")),
                      mG, 1, 1, 1.8);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // A looked-up goods is saved with its purchase price and the supplier it last came from;
    // the fields empty and the focus returns to 编号.
    void handEntry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<double>("price");
        // The price is the goods' own price (2), not the 1.8 of the acceptance.
        QTest::newRow("accepted") << "amxl" << "阿莫西林" << "甲公司" << 2.0;
        QTest::newRow("never accepted") << "blg" << "板蓝根" << "" << 3.5;
    }
    void handEntry()
    {
        QFETCH(QString, code);
        QFETCH(QString, remark);
        QFETCH(double, price);
        ScriptedPrompt prompts;
        Tfmqhdj w;
        QVERIFY(drive::showActive(&w));
        // Nothing is listed until the first entry or query.
        QVERIFY(!w.list()->isOpen());
        enter(edit(w, "RzEdit1"), code);
        QTEST(pane(w), "name");
        QCOMPARE(edit(w, "RzEdit3")->text(), remark);
        QCOMPARE(QApplication::focusWidget(), edit(w, "RzEdit2"));
        QTest::keyClicks(edit(w, "RzEdit2"), QStringLiteral("5.x.5")); // letters and a second point are refused
        QCOMPARE(edit(w, "RzEdit2")->text(), QStringLiteral("5.5"));
        QTest::keyClick(edit(w, "RzEdit2"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(w, "RzEdit3"));

        prompts.answers << PromptService::Answer::Yes;
        // Enter in the remark field is what raises the save question.
        QTest::keyClick(edit(w, "RzEdit3"), Qt::Key_Return);
        QVERIFY(drive::activeAgain(&w));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("确认要保存商品缺货登记表吗?")});
        QSqlQuery q = run(QStringLiteral("SELECT F_date, F_spid, F_dhsj, F_dj, F_remark, F_djr FROM qhdj"));
        QVERIFY(q.next());
        const qint64 id = code == QLatin1String("amxl") ? mG : mNever;
        QCOMPARE(q.value(0).toString(), mToday);
        QCOMPARE(q.value(1).toLongLong(), id);
        QCOMPARE(q.value(2).toDouble(), 5.5);
        QCOMPARE(q.value(3).toDouble(), price);
        QCOMPARE(q.value(4).toString(), remark);
        QCOMPARE(q.value(5).toString(), QStringLiteral("张三"));
        QVERIFY(!q.next());
        // The first entry of a freshly opened register is listed at once.
        QCOMPARE(column(w.list(), QStringLiteral("F_spid")), QStringList{QString::number(id)});
        for (const char *name : {"RzEdit1", "RzEdit2", "RzEdit3"})
            QCOMPARE(edit(w, name)->text(), QString());
        QCOMPARE(pane(w), QString());
        QCOMPARE(QApplication::focusWidget(), edit(w, "RzEdit1"));
    }

    // Nothing is written for a code typed over after the lookup, a quantity that is no number
    // or out of reach, a No, or a text that matches no goods (quotes included).
    void entriesNotWritten()
    {
        ScriptedPrompt prompts;
        Tfmqhdj w;
        QVERIFY(drive::showActive(&w));
        // A quoted text finds no goods: the no-match box shows and the pane stays empty.
        enter(edit(w, "RzEdit1"), QStringLiteral("x' OR '1'='1"));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的单据")});
        QCOMPARE(pane(w), QString());

        prompts.clear();
        enter(edit(w, "RzEdit1"), QStringLiteral("amxl"));
        // Typing over the code after the lookup clears the pane, and Enter in the remark then asks
        // nothing and saves nothing.
        QTest::keyClicks(edit(w, "RzEdit1"), QStringLiteral("9"));
        QCOMPARE(pane(w), QString());
        QTest::keyClick(edit(w, "RzEdit3"), Qt::Key_Return);
        QVERIFY(prompts.texts().isEmpty());

        enter(edit(w, "RzEdit1"), QString::number(mNever));
        QCOMPARE(pane(w), QStringLiteral("板蓝根"));
        // No digit, or a quantity beyond what a pharmacy orders, however many digits it has.
        for (const QString &typed : {QStringLiteral("."), QStringLiteral("99999999999999999")}) {
            prompts.clear();
            edit(w, "RzEdit2")->setText(typed);
            QTest::keyClick(edit(w, "RzEdit3"), Qt::Key_Return);
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("输入格式错误")});
        }

        prompts.clear();
        // The goods looked up earlier is still held, so the No here and the Yes below both apply
        // to mNever.
        edit(w, "RzEdit2")->clear();
        prompts.answers << PromptService::Answer::No;
        QTest::keyClick(edit(w, "RzEdit3"), Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("确认要保存商品缺货登记表吗?")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM qhdj")).toInt(), 0);

        // An empty quantity is saved as 0.
        prompts.answers << PromptService::Answer::Yes;
        QTest::keyClick(edit(w, "RzEdit3"), Qt::Key_Return);
        QCOMPARE(scalar(QStringLiteral("SELECT F_dhsj FROM qhdj")).toDouble(), 0.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_spid FROM qhdj")).toLongLong(), mNever);
    }

    // Several goods match: the pick list's choice is the goods saved.
    void pickListChoice()
    {
        // Its code also begins with amxl, so typing amxl matches two goods and opens the pick
        // list.
        const qint64 other = addGoods(QStringLiteral("阿莫西林颗粒"), QStringLiteral("amxlkl"), 4);
        ScriptedPrompt prompts;
        Tfmqhdj w;
        QVERIFY(drive::showActive(&w));
        Modal::ScopedHook hook([&](QDialog *d) { return chooseGoods(d, other); });
        enter(edit(w, "RzEdit1"), QStringLiteral("amxl"));
        // The code field is replaced by the chosen goods' id.
        QCOMPARE(edit(w, "RzEdit1")->text(), QString::number(other));
        QCOMPARE(pane(w), QStringLiteral("阿莫西林颗粒"));
        QCOMPARE(w.PickedBuyPrice, 4.0);
        QCOMPARE(edit(w, "RzEdit3")->text(), QString()); // never accepted
    }

    // 查询 lists a period's entries with what audited acceptances of the period brought (执行);
    // a date change lists that day without it; 采购类型 filters; a reversed range is refused.
    void lists()
    {
        // Only mG gets type A, so filtering on A drops mNever's entries.
        exec(QStringLiteral("UPDATE goods SET f_medgoodsno = 'A' WHERE F_spid = ?"), {mG});
        addEntry(QStringLiteral("2026-03-01"), mG, 5);
        addEntry(QStringLiteral("2026-03-02"), mNever, 6);
        addEntry(QStringLiteral("2026-04-01"), mG, 7);
        addReceipt(QStringLiteral("ys0000011"), QStringLiteral("2026-03-03"), mG, 3, 1);
        addReceipt(QStringLiteral("ys0000012"), QStringLiteral("2026-03-31"), mG, 4, 1);
        addReceipt(QStringLiteral("ys0000013"), QStringLiteral("2026-03-04"), mG, 10, 0);
        addReceipt(QStringLiteral("ys0000014"), QStringLiteral("2026-04-01"), mG, 20, 1);
        ScriptedPrompt prompts;
        Tfmqhdj w;
        QVERIFY(drive::showActive(&w));
        query(w, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
        QCOMPARE(column(w.list(), QStringLiteral("F_dhsj")), QStringList({"5", "6"}));
        // zz for mG is 3 + 4 from the two audited March receipts; the unaudited 10 and the April
        // 20 fall outside.
        QCOMPARE(column(w.list(), QStringLiteral("zz")), QStringList({"7", ""}));
        QCOMPARE(column(w.list(), QStringLiteral("F_GoodsName")), QStringList({"阿莫西林", "板蓝根"}));

        // The spaces around A are ignored; over March and April mG's entries both show 3 + 4 + 20
        // = 27.
        query(w, QStringLiteral("2026-03-01"), QStringLiteral("2026-04-30"), QStringLiteral(" A "));
        QCOMPARE(column(w.list(), QStringLiteral("F_dhsj")), QStringList({"5", "7"}));
        QCOMPARE(column(w.list(), QStringLiteral("zz")), QStringList({"27", "27"}));
        // A quoted type matches nothing and gives no rows.
        query(w, QStringLiteral("2026-03-01"), QStringLiteral("2026-04-30"), QStringLiteral("A' OR '1'='1"));
        QCOMPARE(w.list()->rowCount(), 0);

        // The date change alone lists 2026-03-02: only mNever's 6, with no acceptance figure.
        drive::field<QDateEdit>(&w, "RzDateTimePicker1")->setDate(QDate(2026, 3, 2));
        QCOMPARE(column(w.list(), QStringLiteral("F_dhsj")), QStringList({"6"}));
        QCOMPARE(column(w.list(), QStringLiteral("zz")), QStringList({""}));

        query(w, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
        drive::field<QDateEdit>(&w, "RzDateTimePicker2")->setDate(QDate(2026, 2, 28));
        drive::press(w, "RzBitBtn1");
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("查询起始日期错误，请重新输入 ")});
        // The refused query leaves the earlier two rows, and the focus goes to the start date.
        QCOMPARE(w.list()->rowCount(), 2); // the list as it was
        QVERIFY(drive::activeAgain(&w));
        QCOMPARE(QApplication::focusWidget(), drive::field<QDateEdit>(&w, "RzDateTimePicker1"));
    }

    // 删除 asks with the entry's number; the list is reopened either way.
    void deleteEntry()
    {
        addEntry(QStringLiteral("2026-03-01"), mG, 5);
        addEntry(QStringLiteral("2026-03-01"), mNever, 6);
        // The second entry has the highest f_id and is the row selected at index 1 below.
        const QString second = scalar(QStringLiteral("SELECT MAX(f_id) FROM qhdj")).toString();
        ScriptedPrompt prompts;
        Tfmqhdj w;
        query(w, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"));
        auto *grid = drive::field<QTableView>(&w, "QLDBGrid1");
        grid->setCurrentIndex(grid->model()->index(1, 0));
        prompts.answers << PromptService::Answer::No;
        drive::field<QAction>(&w, "N1")->trigger();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("确认要将[") + second + QStringLiteral("]号商品删除吗?")});
        // After No both rows are still listed.
        QCOMPARE(w.list()->rowCount(), 2);
        // The current row is set again before the second delete.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        prompts.answers << PromptService::Answer::Yes;
        drive::field<QAction>(&w, "N1")->trigger();
        QCOMPARE(w.list()->rowCount(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM qhdj WHERE f_id = ?"), {second}).toInt(), 0);
    }

    // 导出 writes the list (titles in row 3, entries from row 4); a cancelled dialog writes nothing.
    void exportList()
    {
        addEntry(QStringLiteral("2026-03-01"), mG, 5);
        // The directory and the file are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qh.xlsx"));
        ScriptedPrompt prompts;
        Tfmqhdj w;
        query(w, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"));
        // An empty file name is read as a cancelled dialog: no export and no box.
        prompts.fileNames << QString();
        drive::press(w, "RzButton1");
        QVERIFY(prompts.texts().isEmpty());
        prompts.fileNames << file;
        drive::press(w, "RzButton1");
        QCOMPARE(prompts.lastText(), QStringLiteral("数据成功导出"));
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        QCOMPARE(s.value(QStringLiteral("A3")).toString(), QStringLiteral("流水号"));
        QCOMPARE(s.value(QStringLiteral("D3")).toString(), QStringLiteral("品名"));
        QCOMPARE(s.value(QStringLiteral("D4")).toString(), QStringLiteral("阿莫西林"));
        // H4 holds the entry's quantity, 5.
        QCOMPARE(s.value(QStringLiteral("H4")).toDouble(), 5.0);
        // One entry below the titles ends the sheet at row 4.
        QCOMPARE(s.maxRow, 4);
    }

    // The counter's button shows one register, a tool window of its own over the main window,
    // which slides away when closed.
    void counterButtonOpensOne()
    {
        ScriptedPrompt prompts;
        Session::current().user = QStringLiteral("admin");
        Tfmmain main;
        Tfmlskp counter;
        drive::press(counter, "RzButton1");
        QVERIFY(fmqhdj);
        QPointer<Tfmqhdj> first = fmqhdj;
        drive::press(counter, "RzButton1");
        // A second press brings back the same window rather than opening another.
        QCOMPARE(fmqhdj.data(), first.data());
        QVERIFY(first->isVisible());
        QVERIFY(first->isWindow());
        QCOMPARE(first->windowFlags() & Qt::Tool, Qt::Tool);
        QCOMPARE(first->parentWidget(), &main);
        first->close();
        // close starts a slide; the window is only destroyed afterwards, which also clears fmqhdj.
        QVERIFY(first); // still sliding
        QTRY_VERIFY_WITH_TIMEOUT(!first, 3000);
        QVERIFY(!fmqhdj);
    }

    // Every box and dialog of the register opened from the counter hangs from the main window
    // (a box over a window without a transient parent froze the program under a window
    // manager): the save question, the pick list, the reversed range, the export dialog.
    void boxesHangFromMainWindow()
    {
        // A second amxl match makes the pick list appear, and the hook below picks mG.
        addGoods(QStringLiteral("阿莫西林颗粒"), QStringLiteral("amxlkl"), 4);
        ScriptedPrompt prompts;
        Session::current().user = QStringLiteral("admin");
        Tfmmain main;
        main.show();
        Tfmlskp counter;
        drive::press(counter, "RzButton1");
        QPointer<Tfmqhdj> w = fmqhdj;
        QVERIFY(w);
        QVERIFY(WindowOwner::isOwned(w));
        QStringList dialogs;
        Modal::ScopedHook hook([&](QDialog *d) {
            // Records each dialog that WindowOwner tracks before answering it; the pick list is
            // the only one here.
            if (WindowOwner::isOwned(d))
                dialogs << d->objectName();
            return chooseGoods(d, mG);
        });
        enter(edit(*w, "RzEdit1"), QStringLiteral("amxl"));
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(pane(*w), QStringLiteral("阿莫西林"));
        edit(*w, "RzEdit2")->setText(QStringLiteral("5"));
        prompts.answers << PromptService::Answer::Yes;
        QTest::keyClick(edit(*w, "RzEdit3"), Qt::Key_Return);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM qhdj")).toInt(), 1);

        // A start date later than the end date, to raise the range box.
        drive::field<QDateEdit>(w, "RzDateTimePicker2")->setDate(QDate(2026, 2, 28));
        drive::field<QDateEdit>(w, "RzDateTimePicker1")->setDate(QDate(2026, 3, 1));
        drive::press(w, "RzBitBtn1");
        // The export dialog is cancelled, so it is shown but adds no text.
        prompts.fileNames << QString();
        drive::press(w, "RzButton1");
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要保存商品缺货登记表吗?"),
                                               QStringLiteral("查询起始日期错误，请重新输入 ")}));
        // The save question, the range box and the export dialog, each with the register as parent
        // and owned.
        QCOMPARE(prompts.shown.size(), 3);
        for (const auto &shown : prompts.shown) {
            QCOMPARE(shown.parent.data(), static_cast<QWidget *>(w.data()));
            QVERIFY(shown.owned);
        }
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w, 3000);
    }
};

#include "pqhdj_test.moc"

PHARMA_TEST(ShortageRegisterWindowTest, BothEngines)
