/*
 * A Qt Test suite that drives the member points window, its pop-up dialogs and the main window's
 * points-factor menu against a fresh test database. Each test builds a TestDatabase, seeds members
 * and tickets, and installs a ScriptedPrompt that supplies queued answers and file names and
 * records every prompt shown. The test then clicks widgets found by object name and checks the
 * recorded messages, balances read through MemberPoints::balanceFen and raw table contents. Modal
 * dialogs run through Dialogs, whose hook calls a test callback while the dialog is on screen.
 */
#include "testdb.h"
#include "sqlsteps.h"
#include "testregistry.h"
#include "windowdriver.h"
#include "workbookwrite.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/dataset.h"
#include "app/pmain.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/core/memberpoints.h"
#include "refdata/phygl.h"
#include "wiring/menuwiring.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Returns the first column of the query's first row as text; a NULL comes back as an empty
// QString, which the ticket test relies on for an unbound cardno.
QString value(const QString &sql)
{
    return queryValue(sql).toString();
}

// Balance in fen, i.e. hundredths: 120.5 in xfje reads as 12050. A card with no balance gives
// -999999, so it never equals an expected value.
qint64 balance(const QString &card)
{
    return MemberPoints::balanceFen(card).value_or(-999999);
}

// M001 active with 120.50 points, M002 disabled, tickets unbound (LS1), bound to another member
// (LS2) and without any member number (LS3, NULL).
void seed()
{
    // The card type '01' that both seeded members reference.
    execSql(QStringLiteral("INSERT INTO cardp (cardpno, cardname) VALUES ('01', '金卡')"));
    const QString member = QStringLiteral("INSERT INTO hyzl (cardno, name, cardpno, phone, userflag, xfje)"
                                          " VALUES (?, ?, '01', '81234567', ?, ?)");
    // The balance column xfje is in yuan; 120.5 here is the 12050 fen most tests start from.
    execSql(member, {QStringLiteral("M001"), QStringLiteral("张三"), QStringLiteral("0"), 120.5});
    execSql(member, {QStringLiteral("M002"), QStringLiteral("李四"), QStringLiteral("1"), 8.0});
    const QString ticket = QStringLiteral("INSERT INTO lsproofs (F_proofNo, F_Date, F_Money, cardno) VALUES (?, '2024-03-01', ?, ?)");
    // LS1's amount of 38.6 is the figure in the expected confirmation, and its empty cardno counts
    // as unbound.
    execSql(ticket, {QStringLiteral("LS1"), 38.6, QStringLiteral("")});
    execSql(ticket, {QStringLiteral("LS2"), 10.0, QStringLiteral("M009")});
    // A null QVariant of string type binds SQL NULL, unlike the empty string bound for LS1.
    execSql(ticket, {QStringLiteral("LS3"), 10.0, QVariant(QMetaType(QMetaType::QString))});
}

// Looks a child up by object name. qFatal aborts the whole run on a missing widget, so a renamed
// widget cannot pass silently.
template <typename T>
T *field(QWidget *w, const char *name)
{
    T *f = w->findChild<T *>(QString::fromLatin1(name));
    if (!f)
        qFatal("no field %s", name);
    return f;
}

// Keeps only prompts of kind "message", in the order they were shown. Confirmation questions are
// of this kind too, so they appear in the list.
QStringList messages(const ScriptedPrompt &prompts)
{
    QStringList out;
    for (const ScriptedPrompt::Shown &s : prompts.shown)
        if (s.kind == u"message")
            out << s.text;
    return out;
}

// Shows the member window and waits until it is exposed, so that visualRect and mouse clicks land
// on real geometry.
struct MemberWindow {
    Tfmhygl w;
    MemberWindow()
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("member window not shown");
    }
    QTableView *grid() { return field<QTableView>(&w, "RzDBGrid1"); }
    // Selects a member the way a user would. It scans the ADOQuery2 data set for the card, keeping
    // the last matching row, and clicks column 1 of that row in the grid. This assumes the view's
    // rows are in data-set order. A failed QVERIFY2 here returns only from click, but the test is
    // already marked failed.
    void click(const QString &card)
    {
        DataSet *rows = w.ADOQuery2();
        int row = -1;
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->value(r, QStringLiteral("cardno")).toString() == card)
                row = r;
        QVERIFY2(row >= 0, qPrintable(card));
        const QModelIndex index = grid()->model()->index(row, 1);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(index).center());
        // The member's lists are read with a 查询.
        QVERIFY(drive::activeAgain(&w));
    }
    QToolButton *button(const char *name) { return field<QToolButton>(&w, name); }
};

// Drives the modal dialog a window opens with `act` while it is shown.
struct Dialogs {
    // The hook records the dialog's object name, shows it, runs act once it is exposed, then hides
    // it. It always returns Rejected, so tests check effects rather than the dialog result. If the
    // dialog is never exposed, act is skipped, but the name is still recorded.
    explicit Dialogs(std::function<void(QDialog *)> act)
        : hook([this, act](QDialog *d) {
              opened << d->objectName();
              d->show();
              if (!QTest::qWaitForWindowExposed(d))
                  return int(QDialog::Rejected);
              act(d);
              d->hide();
              return int(QDialog::Rejected);
          })
    {
    }
    // Declared before hook so it is constructed before the lambda that appends to it can be
    // installed.
    QStringList opened;
    Modal::ScopedHook hook;
};

} // namespace

class MemberPointsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each test starts with a non-empty session user.
    void init() { Session::current().user = QStringLiteral("王药师"); }

    // Columns: the text typed into the ticket field, the answer to the confirmation, the messages
    // expected in order, M001's balance afterwards, and whether the panel stays open. " ls1 "
    // tests trimming and case: 12050 + 3860 = 15910 fen. Every rejected ticket leaves 12050.
    void ticketPointsPanel_data()
    {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<qint64>("balanceFen");
        QTest::addColumn<bool>("panelOpen");
        const QString notFound = QStringLiteral("单号不存在或该单已有会员积分");
        const QString question = QStringLiteral("确认要给M001增加积分38.6吗？");
        QTest::newRow("bound") << " ls1 " << true << QStringList{question, "数据更新成功"} << qint64(15910) << false;
        QTest::newRow("No") << "LS1" << false << QStringList{question} << qint64(12050) << true;
        QTest::newRow("another member's") << "LS2" << true << QStringList{notFound} << qint64(12050) << true;
        QTest::newRow("NULL member number") << "LS3" << true << QStringList{notFound} << qint64(12050) << true;
        QTest::newRow("no such ticket") << "LS9" << true << QStringList{notFound} << qint64(12050) << true;
    }
    void ticketPointsPanel()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QFETCH(QString, ticket);
        QFETCH(bool, yes);
        QFETCH(QStringList, shown);
        QFETCH(qint64, balanceFen);
        QFETCH(bool, panelOpen);
        seed();
        ScriptedPrompt prompts;
        prompts.answers << (yes ? PromptService::Answer::Yes : PromptService::Answer::No);
        MemberWindow m;
        // The ticket button stays disabled until a member is selected.
        QVERIFY(!m.button("RzToolButton7")->isEnabled());
        m.click(QStringLiteral("M001"));
        QVERIFY(m.button("RzToolButton7")->isEnabled());
        m.button("RzToolButton7")->click();
        auto *panel = field<QWidget>(&m.w, "RzPanel1");
        auto *edit = field<QLineEdit>(&m.w, "RzEdit2");
        QVERIFY(panel->isVisible());
        QVERIFY(edit->hasFocus());
        // Types into the edit that the panel focused when it opened.
        QTest::keyClicks(edit, ticket);
        field<QPushButton>(&m.w, "RzBitBtn1")->click();

        QCOMPARE(messages(prompts), shown);
        // Only a confirmation has its buttons checked: Yes/No with No as the default.
        if (shown.first().startsWith(u"确认"))
            QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNoDefaultNo);
        QCOMPARE(balance(QStringLiteral("M001")), balanceFen);
        QCOMPARE(panel->isVisible(), panelOpen);
        // Only a successful binding changes the balance away from 12050, so this flag also decides
        // whether LS1 should now carry M001.
        const bool bound = balanceFen != 12050;
        QCOMPARE(value(QStringLiteral("SELECT cardno FROM lsproofs WHERE F_proofNo = 'LS1'")),
                 bound ? QStringLiteral("M001") : QString());
        if (bound) {
            // The grid shows the new balance and the member's tickets list the bound one.
            QCOMPARE(m.w.ADO3()->rowCount(), 1);
            QCOMPARE(m.w.ADO3()->value(0, QStringLiteral("F_proofNo")).toString(), QStringLiteral("LS1"));
        } else {
            // A panel left open after a refusal or a rejected ticket is closed with RzBitBtn2.
            field<QPushButton>(&m.w, "RzBitBtn2")->click();
            QVERIFY(!panel->isVisible());
        }
    }

    // Walks the replace-card panel: blocked for a disabled member, an empty entry, an existing
    // card number, a refusal, a success, and then a failure that changes nothing.
    void cardReplacementPanel()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        MemberWindow m;
        QToolButton *replace = m.button("RzToolButton8");
        m.click(QStringLiteral("M002"));
        // M002 was seeded with userflag '1'.
        QVERIFY2(!replace->isEnabled(), "a disabled card cannot be replaced");
        m.click(QStringLiteral("M001"));
        QVERIFY(replace->isEnabled());
        replace->click();
        auto *panel = field<QWidget>(&m.w, "RzPanel2");
        auto *edit = field<QLineEdit>(&m.w, "RzEdit3");
        QVERIFY(panel->isVisible());
        // The status panes show the selected member's card, name and balance as text.
        QCOMPARE(field<QLabel>(&m.w, "RzStatusPane1")->text(), QStringLiteral("M001"));
        QCOMPARE(field<QLabel>(&m.w, "RzStatusPane2")->text(), QStringLiteral("张三"));
        QCOMPARE(field<QLabel>(&m.w, "RzStatusPane3")->text(), QStringLiteral("120.5"));
        QVERIFY(edit->hasFocus());
        QPushButton *ok = field<QPushButton>(&m.w, "RzBitBtn3");

        ok->click(); // nothing typed: nothing happens
        QVERIFY(prompts.shown.isEmpty());
        // Lower-case "m002" is still reported as existing, so the check ignores case.
        QTest::keyClicks(edit, QStringLiteral("m002"));
        ok->click();
        QCOMPARE(messages(prompts), QStringList{QStringLiteral("会员卡号已存在。。。")});

        prompts.clear();
        // The blanks are trimmed: the question names M003.
        edit->setText(QStringLiteral(" M003 "));
        prompts.answers << PromptService::Answer::No;
        ok->click();
        QCOMPARE(messages(prompts), QStringList{QStringLiteral("确认要将M001换为M003吗？")});
        // Answering No inserts no new member row.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM hyzl")), QStringLiteral("2"));

        prompts.clear();
        prompts.answers << PromptService::Answer::Yes;
        ok->click();
        QCOMPARE(messages(prompts), (QStringList{QStringLiteral("确认要将M001换为M003吗？"), QStringLiteral("保存成功！！")}));
        QVERIFY(!panel->isVisible());
        // After Yes, the old card is disabled, the new one is active, and the whole 12050 fen
        // moves from M001 to M003.
        QCOMPARE(value(QStringLiteral("SELECT userflag FROM hyzl WHERE cardno = 'M001'")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("SELECT userflag FROM hyzl WHERE cardno = 'M003'")), QStringLiteral("0"));
        QCOMPARE(balance(QStringLiteral("M001")), qint64(0));
        QCOMPARE(balance(QStringLiteral("M003")), qint64(12050));
        QVERIFY2(!replace->isEnabled(), "the old card, still current, is disabled now");

        // A failing step leaves the card as it was and says so.
        QVERIFY(execSql(QStringLiteral("DROP TABLE hyjf")));
        // Selects the new card, which is the one now enabled for replacement.
        m.click(QStringLiteral("M003"));
        replace->click();
        edit->setText(QStringLiteral("M004"));
        prompts.clear();
        prompts.answers << PromptService::Answer::Yes;
        ok->click();
        // With hyjf gone, the save fails. The panel stays open, M003 stays active and no M004 row
        // exists, so the failed step leaves the member table unchanged.
        QCOMPARE(messages(prompts).last(), QStringLiteral("保存失败！！"));
        QVERIFY(panel->isVisible());
        QCOMPARE(value(QStringLiteral("SELECT userflag FROM hyzl WHERE cardno = 'M003'")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM hyzl WHERE cardno = 'M004'")), QStringLiteral("0"));
    }

    // Drives the redemption dialog. It covers the read-only state before Add, an amount over the
    // balance, a deduction, a negative amount that adds points, a balance changed from elsewhere,
    // and a failed save. A failed QCOMPARE inside the callback returns only from the lambda, so
    // driven stays false and the check after the click catches it.
    void redemptionFlow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        MemberWindow m;
        m.click(QStringLiteral("M001"));
        bool driven = false;
        Dialogs dialogs([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("会员积分兑奖"));
            QCOMPARE(field<QLabel>(d, "RzLabel7")->text(), QStringLiteral("M001"));
            QCOMPARE(field<QLabel>(d, "RzLabel8")->text(), QStringLiteral("张三"));
            QCOMPARE(field<QLabel>(d, "RzLabel9")->text(), QStringLiteral("120.5"));
            auto *add = field<QToolButton>(d, "RzToolButton1");
            auto *save = field<QToolButton>(d, "RzToolButton2");
            auto *remark = field<QLineEdit>(d, "RzEdit1");
            auto *amount = field<QDoubleSpinBox>(d, "RzNumericEdit1");
            auto *datePane = field<QLabel>(d, "RzStatusPane1");
            auto *history = field<QTableView>(d, "QLDBGrid1");
            // Before Add, nothing can be edited or saved, and the amount shows "0" with two
            // decimals.
            QVERIFY(!save->isEnabled());
            QVERIFY(remark->isReadOnly() && amount->isReadOnly());
            QCOMPARE(amount->decimals(), 2);
            QCOMPARE(amount->text(), QStringLiteral("0"));

            add->click();
            QCOMPARE(datePane->text(), ServerDateText());
            QVERIFY(!add->isEnabled() && save->isEnabled());
            QVERIFY(!remark->isReadOnly() && !amount->isReadOnly());
            remark->setText(QStringLiteral("换购雨伞"));
            // 120.51 is one fen over the 120.50 balance, so it is refused. Save stays enabled and
            // no history row is written.
            amount->setValue(120.51);
            save->click();
            QCOMPARE(messages(prompts), QStringList{QStringLiteral("冲减金额不能大于消费金额")});
            QVERIFY(save->isEnabled());
            QCOMPARE(history->model()->rowCount(), 0);

            // 12050 − 2050 = 10000 fen. After success, the form resets to read-only with empty
            // fields and the label shows the new balance "100".
            amount->setValue(20.5);
            save->click();
            QCOMPARE(messages(prompts).last(), QStringLiteral("保存成功！！"));
            QCOMPARE(balance(QStringLiteral("M001")), qint64(10000));
            QVERIFY(add->isEnabled() && !save->isEnabled());
            QVERIFY(remark->isReadOnly() && amount->isReadOnly());
            QVERIFY(remark->text().isEmpty() && datePane->text().isEmpty());
            QCOMPARE(amount->value(), 0.0);
            QCOMPARE(amount->text(), QStringLiteral("0"));
            QCOMPARE(field<QLabel>(d, "RzLabel9")->text(), QStringLiteral("100"));
            QCOMPARE(history->model()->rowCount(), 1);

            add->click();
            // A negative amount adds points: 10000 + 5000 = 15000 fen.
            amount->setValue(-50);
            save->click();
            QCOMPARE(balance(QStringLiteral("M001")), qint64(15000));
            QCOMPARE(history->model()->rowCount(), 2);

            // Another workstation took points meanwhile: the stored balance decides.
            QVERIFY(execSql(QStringLiteral("UPDATE hyzl SET xfje = 10 WHERE cardno = 'M001'")));
            add->click();
            // The check uses the stored 10, not the 150 the dialog last showed, so 20 is refused
            // and the balance stays 1000 fen.
            amount->setValue(20);
            save->click();
            QCOMPARE(messages(prompts).last(), QStringLiteral("冲减金额不能大于消费金额"));
            QCOMPARE(balance(QStringLiteral("M001")), qint64(1000));

            // A failing save can be tried again.
            QVERIFY(execSql(QStringLiteral("DROP TABLE hyjf")));
            // 5 is within the balance, so only the dropped table makes this save fail. The form
            // stays in edit mode for another try.
            amount->setValue(5);
            save->click();
            QCOMPARE(messages(prompts).last(), QStringLiteral("保存失败！！"));
            QVERIFY(!add->isEnabled() && save->isEnabled());
            QCOMPARE(balance(QStringLiteral("M001")), qint64(1000));
            driven = true;
        });
        m.button("RzToolButton6")->click();
        QVERIFY(driven);
        // fmhyjf is the redemption dialog's object name, and it opened once.
        QCOMPARE(dialogs.opened, QStringList{QStringLiteral("fmhyjf")});
        // The member grid shows the balance as it is now.
        DataSet *rows = m.w.ADOQuery2();
        // The window's data set was reread after the dialog closed, so M001 shows the 10 left at
        // the end.
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->value(r, QStringLiteral("cardno")).toString() == u"M001")
                QCOMPARE(rows->value(r, QStringLiteral("xfje")).toDouble(), 10.0);
    }

    // Redeeming nearly all of a large balance leaves the jiao exactly, in the table and the grid.
    void redemptionLeavesTheExactFen()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        // 186538.38 − 186538.08 is 0.30. Subtracting these doubles directly does not give exactly
        // 0.3, so the test demands the exact stored value and prints 17 digits on failure.
        QVERIFY(execSql(QStringLiteral("UPDATE hyzl SET xfje = ? WHERE cardno = 'M001'"), {186538.38}));
        ScriptedPrompt prompts;
        MemberWindow m;
        m.click(QStringLiteral("M001"));
        Dialogs dialogs([&](QDialog *d) {
            QCOMPARE(field<QLabel>(d, "RzLabel9")->text(), QStringLiteral("186538.38"));
            field<QToolButton>(d, "RzToolButton1")->click();
            field<QDoubleSpinBox>(d, "RzNumericEdit1")->setValue(186538.08);
            field<QToolButton>(d, "RzToolButton2")->click();
            QCOMPARE(messages(prompts).last(), QStringLiteral("保存成功！！"));
        });
        m.button("RzToolButton6")->click();
        QCOMPARE(dialogs.opened, QStringList{QStringLiteral("fmhyjf")});
        const double stored = queryValue(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = 'M001'")).toDouble();
        QVERIFY2(stored == 0.3, qPrintable(QString::number(stored, 'g', 17)));
        QAbstractItemModel *model = m.grid()->model();
        int column = -1;
        // The balance column is found by its header, not a fixed index; column 0 holds the card
        // number.
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == u"消费额")
                column = c;
        QVERIFY(column >= 0);
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == u"M001")
                shown << model->index(r, column).data().toString();
        QCOMPARE(shown, QStringList{QStringLiteral("0.3")});
    }

    // Drives the batch-clearing dialog. It imports workbooks from the xls folder under the test's
    // base directory and checks each error path before a successful clear.
    void clearingDialog()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        AppPaths::setBaseDir(tdb.baseDir());
        QDir(tdb.baseDir()).mkpath(QStringLiteral("xls"));
        const QString book = AppPaths::folder(QStringLiteral("xls")) + QStringLiteral("/clear.xlsx");
        // A workbook with header row kh, lb, jf, rq and one row clearing 20.5 of type b_zy from
        // M001. An empty returned string means it was written.
        QCOMPARE(writeWorkbook(book, {{QStringLiteral("sheet1"),
                                       {{QStringLiteral("kh"), QStringLiteral("lb"), QStringLiteral("jf"), QStringLiteral("rq")},
                                        {QStringLiteral("M001"), QStringLiteral("b_zy"), 20.5, QStringLiteral("2024-03-31")}}}}),
                 QString());
        // A text file with an .xls name, used to provoke the import failure for a file that is not
        // a workbook.
        const QString notABook = AppPaths::folder(QStringLiteral("xls")) + QStringLiteral("/notes.xls");
        QFile f(notABook);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kh,lb,jf,rq\n");
        f.close();

        ScriptedPrompt prompts;
        MemberWindow m;
        Dialogs dialogs([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("批量积分清除"));
            auto *type = field<QComboBox>(d, "RzComboBox1");
            auto *status = field<QLabel>(d, "rzsp1");
            // The type list holds 6 entries and starts with none selected; the date defaults to
            // today.
            QCOMPARE(type->count(), 6);
            QCOMPARE(type->currentIndex(), -1);
            QCOMPARE(field<QDateEdit>(d, "rtp")->date(), QDate::currentDate());
            QPushButton *import = field<QPushButton>(d, "RzBitBtn1");

            import->click(); // the file dialog cancelled
            QVERIFY(messages(prompts).isEmpty());
            // The queued names are used one per click: a missing directory, a missing file in an
            // existing directory, then a file that is not a workbook.
            prompts.fileNames << tdb.baseDir() + QStringLiteral("/nowhere/clear.xls")
                              << AppPaths::folder(QStringLiteral("xls")) + QStringLiteral("/gone.xls") << notABook;
            import->click();
            import->click();
            import->click();
            QCOMPARE(messages(prompts), (QStringList{"目标路径不存在!", "没有选择的文件!", "数据清理失败!"}));
            QCOMPARE(balance(QStringLiteral("M001")), qint64(12050));

            // Selects the type that matches the lb column of the workbooks below.
            type->setCurrentText(QStringLiteral("b_zy"));
            // A jf that is no number: nothing applied, and the message says which row to mend.
            const QString badBook = AppPaths::folder(QStringLiteral("xls")) + QStringLiteral("/bad.xlsx");
            // "nan" in jf is refused. The message counts the header as row 1, so the data row is
            // row 2, and the balance is unchanged.
            QCOMPARE(writeWorkbook(badBook, {{QStringLiteral("sheet1"),
                                              {{QStringLiteral("kh"), QStringLiteral("lb"), QStringLiteral("jf"), QStringLiteral("rq")},
                                               {QStringLiteral("M001"), QStringLiteral("b_zy"), QStringLiteral("nan"), QStringLiteral("2024-03-31")}}}}),
                     QString());
            prompts.clear();
            prompts.fileNames << badBook;
            import->click();
            QCOMPARE(messages(prompts), QStringList{QStringLiteral("数据清理失败!\n第2行 jf 不是数字")});
            QCOMPARE(balance(QStringLiteral("M001")), qint64(12050));

            prompts.clear();
            prompts.fileNames << book;
            import->click();
            QCOMPARE(messages(prompts), QStringList{QStringLiteral("数据清理成功!")});
            QCOMPARE(status->text(), QStringLiteral("正在增加清楚记录....."));
            QCOMPARE(balance(QStringLiteral("M001")), qint64(10000));
        });
        m.button("RzToolButton10")->click();
        QCOMPARE(dialogs.opened, QStringList{QStringLiteral("fmpljf")});
        // Resets the base directory so later tests do not use this test's folder.
        AppPaths::setBaseDir(QString());
    }

    // Columns: the typed factor, the single expected message, and the f_discount expected
    // afterwards on the editable good. Every failure, including trailing SQL text and empty input,
    // leaves 0.8.
    void factorDialog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("factor");
        QTest::newRow("0.5") << "0.5" << "积分系数置换成功" << 0.5;
        QTest::newRow("1.234") << "1.234" << "积分系数置换成功" << 1.234;
        QTest::newRow("abc") << "abc" << "积分系数置换失败" << 0.8;
        QTest::newRow("0.5 where 1=1") << "0.5 where 1=1" << "积分系数置换失败" << 0.8;
        QTest::newRow("empty") << "" << "请输入积分系数" << 0.8;
    }
    void factorDialog()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(double, factor);
        // Two goods: only the one with f_editflag 1 takes the factor; the other must keep 0.3.
        execSql(QStringLiteral("INSERT INTO goods (F_goodsname, f_editflag, f_discount) VALUES ('甲', 1, 0.8), ('乙', 0, 0.3)"));
        // Menu wiring is set up before the main window is built.
        wireMenus();
        ScriptedPrompt prompts;
        Tfmmain main;
        // A fresh session whose user has blanks around "Admin"; the menu item is still enabled.
        Session::current() = Session();
        Session::current().user = QStringLiteral(" Admin ");
        main.show();
        QAction *item = main.findChild<QAction *>(QStringLiteral("mnuJfsz"));
        QVERIFY(item->isEnabled());
        Dialogs dialogs([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("会员积分系数设置"));
            QTest::keyClicks(field<QLineEdit>(d, "RzEdit2"), text);
            field<QPushButton>(d, "RzBitBtn1")->click();
            // OK leaves the dialog open for the next entry.
            QVERIFY2(d->isVisible(), "the dialog stays open");
        });
        item->trigger();
        QCOMPARE(dialogs.opened, QStringList{QStringLiteral("fmjfsz")});
        QCOMPARE(messages(prompts), QStringList{shown});
        QCOMPARE(value(QStringLiteral("SELECT f_discount FROM goods WHERE f_editflag = 1")).toDouble(), factor);
        QCOMPARE(value(QStringLiteral("SELECT f_discount FROM goods WHERE f_editflag = 0")).toDouble(), 0.3);
    }

    // A user other than the admin, even one holding the E05 right, gets the factor menu item
    // disabled.
    void factorMenuIsForAdminOnly()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        wireMenus();
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current() = Session();
        Session::current().user = QStringLiteral("user1");
        Session::current().rights = QStringLiteral("E05");
        main.show();
        QVERIFY(!main.findChild<QAction *>(QStringLiteral("mnuJfsz"))->isEnabled());
    }
};

#include "memberpoints_window_test.moc"
PHARMA_TEST(MemberPointsWindowTest, BothEngines)
