/*
 * Tests the member window Tfmhygl. It shows member categories from cardp as a tree, the members of
 * the chosen category in the grid RzDBGrid1 backed by ADOQuery2, and the clicked member's retail
 * tickets in QLDBGrid1 backed by ADO3. init builds and seeds a fresh database before every test
 * function and every data row, and cleanup drops it. Modal editors are driven through Dialogs,
 * which intercepts each modal run, shows the dialog, lets the test act on it and returns its
 * result; messages and save-file names go through ScriptedPrompt. memberRow and count read the
 * tables back to check what was stored.
 */
#include "testdb.h"
#include "windowdriver.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/gridfooter.h"
#include "app/windows.h"
#include "platform/core/dialect.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/phybj.h"
#include "refdata/phygl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/resource.h>

using namespace drive;

namespace {

// Statements without values run unprepared: PostgreSQL prepares no CREATE TABLE.
bool exec(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q;
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    // A failure is logged with its statement and returns false. Callers that ignore the result, as
    // seed does, carry on with the remaining statements.
    if (!ok) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// Passes SQL with placeholders such as {{ID}} and {{CI}} through the dialect of the default
// connection, so one CREATE TABLE text serves the connection's engine.
QString schema(const QString &sql)
{
    return Dialect(QSqlDatabase::database()).translateSchema(sql);
}

// Inserts a member with card number, name, category code and phone, and optionally the health and
// medrequ values. The tests read birth dates back from health and disease names from medrequ.
void addMember(const QString &card, const QString &name, const QString &category, const QString &phone,
               const QString &health = QString(), const QString &disease = QString())
{
    exec(QStringLiteral("INSERT INTO hyzl (cardno, name, cardpno, phone, health, medrequ) VALUES (?, ?, ?, ?, ?, ?)"),
         {card, name, category, phone, health, disease});
}

// Three categories (the third without members), five members, the disease list the login
// creates, and four retail tickets (two of member 1001, one of 2001, one walk-in sale).
void seed()
{
    // Category 03 gets no members, which the delete-category and file-size tests rely on.
    exec(QStringLiteral("INSERT INTO cardp (cardpno, cardname) VALUES ('01', '金卡'), ('02', '银卡'), ('03', '空卡')"));
    addMember(QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("01"), QStringLiteral("81234567"),
              QStringLiteral("1980-05-12"), QStringLiteral("高血压"));
    addMember(QStringLiteral("1002"), QStringLiteral("李四"), QStringLiteral("01"), QStringLiteral("82345678"),
              QStringLiteral("1975-11-03"), QStringLiteral("糖尿病"));
    addMember(QStringLiteral("2001"), QStringLiteral("王五"), QStringLiteral("02"), QStringLiteral("83456789"),
              QStringLiteral("1990-05-12"), QStringLiteral("慢性高血压病"));
    // Cards 12 and 120 begin with the same digits, which the locate tests use to produce a prefix
    // tie.
    addMember(QStringLiteral("12"), QStringLiteral("赵六"), QStringLiteral("02"), QStringLiteral("84000000"));
    addMember(QStringLiteral("120"), QStringLiteral("钱七"), QStringLiteral("02"), QStringLiteral("85000000"));
    // Only 1001 gets a mobile, a printed number, an address and a spending total of 120.5, so a
    // search for those values finds it alone.
    exec(QStringLiteral("UPDATE hyzl SET sj = '13900000001', bh = '007', address = '北京路1号', xfje = 120.5"
                        " WHERE cardno = '1001'"));
    exec(QStringLiteral("UPDATE hyzl SET bz = '老客户' WHERE cardno = '1002'"));
    exec(QStringLiteral("UPDATE hyzl SET add_no = '510000' WHERE cardno = '2001'"));

    // IF NOT EXISTS lets seed run whether or not the table is already there. The two names become
    // the editor's disease choices.
    exec(schema(QStringLiteral("CREATE TABLE IF NOT EXISTS bl (id {{ID}}, name {{CI}})")));
    exec(QStringLiteral("INSERT INTO bl (name) VALUES ('高血压'), ('糖尿病')"));

    // All tickets share time, staff, operator and payment style; only number, date, money, profit
    // and card vary.
    const QString ticket = QStringLiteral("INSERT INTO lsproofs (F_proofNo, F_Date, F_Time, F_Staff, F_Operator, F_Money,"
                                          " F_Profit, F_PayStyle, cardno) VALUES (?, ?, '10:00:00', '王药师', 'admin', ?, ?,"
                                          " '现金', ?)");
    // LS0000002 is inserted before LS0000001 although it is dated later, so date order differs
    // from insertion order. Member 1001's two tickets sum to 100.3 + 50.2 = 150.50 in money and 0
    // + 2 = 2.00 in profit.
    exec(ticket, {QStringLiteral("LS0000002"), QStringLiteral("2024-03-02"), 100.3, 0.0, QStringLiteral("1001")});
    exec(ticket, {QStringLiteral("LS0000001"), QStringLiteral("2024-03-01"), 50.2, 2.0, QStringLiteral("1001")});
    exec(ticket, {QStringLiteral("LS0000003"), QStringLiteral("2024-03-03"), 9.0, 0.0, QStringLiteral("2001")});
    // A ticket with an empty card, so it must not show under any member.
    exec(ticket, {QStringLiteral("LS0000004"), QStringLiteral("2024-03-03"), 7.0, 0.0, QString()});
}

QTableView *memberGrid(QWidget &w)
{
    return w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
}

QToolButton *button(QWidget &w, const char *name)
{
    return w.findChild<QToolButton *>(QString::fromLatin1(name));
}

// Reads one field of every data-set row as strings, in the data set's current order; a null value
// becomes an empty string.
QStringList column(DataSet *rows, const QString &field)
{
    QStringList out;
    for (int r = 0; r < rows->rowCount(); ++r)
        out << rows->value(r, field).toString();
    return out;
}

// Card numbers of the member grid's data set, in the order the grid shows them, including any sort
// from a header click.
QStringList cards(Tfmhygl &w)
{
    return column(w.ADOQuery2(), QStringLiteral("cardno"));
}

// The card number of the member grid's current row.
QString currentCard(Tfmhygl &w)
{
    const QModelIndex current = memberGrid(w)->currentIndex();
    // Uses the view row as the data-set row. With no current index the result is empty.
    return current.isValid() ? w.ADOQuery2()->value(current.row(), QStringLiteral("cardno")).toString() : QString();
}

// The titles of a grid's shown columns, left to right.
QStringList titles(QTableView *grid)
{
    QStringList out;
    QHeaderView *header = grid->horizontalHeader();
    // Walks visual positions and maps each one to its logical column, so titles come out in the
    // order they appear and hidden columns are skipped.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            out << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return out;
}

// Returns the centre of the member's cell in column 1 after scrolling it into view, so clicks land
// inside the viewport even for rows below the first screen. An unknown card is logged and falls
// back to row 0.
QPoint memberCell(Tfmhygl &w, const QString &card)
{
    const int row = cards(w).indexOf(card);
    if (row < 0)
        qWarning() << "no member" << card;
    const QModelIndex index = memberGrid(w)->model()->index(qMax(row, 0), 1);
    memberGrid(w)->scrollTo(index);
    return memberGrid(w)->visualRect(index).center();
}

void clickMember(Tfmhygl &w, const QString &card)
{
    QTest::mouseClick(memberGrid(w)->viewport(), Qt::LeftButton, {}, memberCell(w, card));
}

// Drives each modal dialog the window opens with `act` while it is shown; the dialog's result
// is what the window sees (Rejected while it is still open). Records the form names.
struct Dialogs {
    // The hook takes the place of the modal run. It records the object name, shows the dialog
    // without blocking and waits for it to be exposed, returning Rejected if it never is.
    explicit Dialogs(std::function<void(QDialog *)> act)
        : hook([this, act](QDialog *d) {
              opened << d->objectName();
              d->show();
              if (!QTest::qWaitForWindowExposed(d))
                  return int(QDialog::Rejected);
              d->activateWindow();
              act(d);
              const int result = d->isVisible() ? int(QDialog::Rejected) : d->result();
              // Hiding after the act means no editor is left visible when control returns to the
              // window.
              d->hide();
              return result;
          })
    {
    }
    // Object names in the order the dialogs opened, over the whole lifetime of this object.
    QStringList opened;
    // Declared after opened, so opened exists before the hook can run. The hook catches dialogs
    // only while this object lives, so a block scope limits which clicks it handles.
    Modal::ScopedHook hook;
};

// Reads twelve columns of one member as strings, in the order cardno, name, phone, address, sj,
// bh, userflag, bz, cardpno, health, medrequ, xfje. Positions 8, 9 and 10 hold the category code,
// birth date and disease the tests check. An unknown card gives an empty list.
QStringList memberRow(const QString &card)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT cardno, name, phone, address, sj, bh, userflag, bz, cardpno, health, medrequ, xfje"
                             " FROM hyzl WHERE cardno = ?"));
    q.addBindValue(card);
    QStringList out;
    if (q.exec() && q.next())
        for (int c = 0; c < q.record().count(); ++c)
            out << q.value(c).toString();
    return out;
}

// Returns the first column of the first row as an int. A failing query or an empty result aborts
// the whole run with qFatal instead of failing one test.
int count(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        qFatal("count: %s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

} // namespace

class MemberWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> mDb;

private Q_SLOTS:
    // Runs before each test function and each data row. Seeding happens only when the database
    // opened; each test then checks it with REQUIRE_DB before use.
    void init()
    {
        mDb = std::make_unique<TestDatabase>();
        if (mDb->ok())
            seed();
    }
    void cleanup() { mDb.reset(); }

    // Opened over the main window, it keeps its size when the first member's tickets show
    // and when a category lists members with longer values.
    void keepsItsSizeWhenListsChange()
    {
        REQUIRE_DB(*mDb);
        // A card and phone far longer than the seeded ones, plus an address of a prefix and 30
        // repeats of one character, give category 02 the widest values to lay out.
        addMember(QStringLiteral("2100001234567890"), QStringLiteral("孙明"), QStringLiteral("02"),
                  QStringLiteral("16054412345678"));
        exec(QStringLiteral("UPDATE hyzl SET address = ? WHERE cardno = '2100001234567890'"),
             {QStringLiteral("广东省广州市天河区") + QString(30, QChar(0x8def))});
        QMainWindow main;
        main.setCentralWidget(new QMdiArea);
        // A fixed 1366 by 740 main window gives fitOnFirstShow a known area to size the child
        // against.
        main.setGeometry(0, 0, 1366, 740);
        // Registers this MDI area with Windows. It is cleared again at the end because the area
        // dies with main when the test returns.
        Windows::setMdiArea(static_cast<QMdiArea *>(main.centralWidget()));
        main.show();
        {
            // The inner scope destroys the member window before the MDI registration is cleared.
            Tfmhygl w(&main);
            Windows::fitOnFirstShow(&w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Short waits let any posted layout work run before the size is read.
            QTest::qWait(50);
            const QSize opened = w.size();
            clickMember(w, QStringLiteral("1001"));
            QTest::qWait(50);
            QCOMPARE(w.size(), opened);
            clickNode(w, QStringLiteral("[02]银卡"));
            QTest::qWait(50);
            QCOMPARE(w.size(), opened);
        }
        Windows::setMdiArea(nullptr);
    }

    void categoriesMembersAndTickets()
    {
        REQUIRE_DB(*mDb);
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("会员管理"));
        QCOMPARE(treeCaptions(w), QStringList({"会员类别", "[01]金卡", "[02]银卡", "[03]空卡"}));
        // Before any node is chosen the grid lists all five members, sorted as text by card, which
        // puts 12 and 120 after 1002.
        QCOMPARE(cards(w), QStringList({"1001", "1002", "12", "120", "2001"}));
        // Ten visible titles; 卡号 appears twice, for two different columns.
        QCOMPARE(titles(memberGrid(w)), QStringList({"卡号", "姓名", "电话", "地址", "手机", "卡号", "消费额", "状态",
                                                     "出生日期", "病类"}));
        auto *tickets = w.findChild<QTableView *>(QStringLiteral("QLDBGrid1"));
        auto *footer = w.findChild<GridFooter *>(QStringLiteral("QLDBGrid1Footer"));
        // RzToolButton7 and RzToolButton8 stay disabled until a member is clicked.
        QVERIFY(!button(w, "RzToolButton7")->isEnabled());
        QVERIFY(!button(w, "RzToolButton8")->isEnabled());

        clickNode(w, QStringLiteral("[01]金卡"));
        QCOMPARE(w.NodeCode, QStringLiteral("01"));
        QCOMPARE(w.NodeText, QStringLiteral("[01]金卡"));
        QCOMPARE(cards(w), QStringList({"1001", "1002"}));

        clickMember(w, QStringLiteral("1001"));
        QCOMPARE(w.SelectedCardNo, QStringLiteral("1001"));
        QVERIFY(button(w, "RzToolButton7")->isEnabled());
        QVERIFY(button(w, "RzToolButton8")->isEnabled());
        // The member's own tickets, by date, with their sums.
        QCOMPARE(column(w.ADO3(), QStringLiteral("F_proofNo")), QStringList({"LS0000001", "LS0000002"}));
        QCOMPARE(titles(tickets), QStringList({"单号", "日期", "时间", "销售员", "收款人", "金额", "积分", "付款方式"}));
        // Only the money and profit columns are summed, to 150.50 and 2.00 from the two seeded
        // tickets; the ticket-number column carries the label.
        QCOMPARE(footer->footerText(QStringLiteral("F_proofNo")), QStringLiteral("合计"));
        QCOMPARE(footer->footerText(QStringLiteral("F_Money")), QStringLiteral("150.50"));
        QCOMPARE(footer->footerText(QStringLiteral("F_Profit")), QStringLiteral("2.00"));
        QCOMPARE(footer->footerText(QStringLiteral("F_Staff")), QString());

        // Another category: the member clicked before stays selected, and 编辑 edits him.
        clickNode(w, QStringLiteral("[02]银卡"));
        QCOMPARE(w.SelectedCardNo, QStringLiteral("1001"));
        QString shownCard;
        // The act only reads the card field and never saves, so the editor returns Rejected, yet
        // the selection is cleared afterwards all the same.
        Dialogs dialogs([&](QDialog *d) {
            if (auto *card = d->findChild<QLineEdit *>(QStringLiteral("RzEdit1")))
                shownCard = card->text();
        });
        button(w, "RzToolButton2")->click();
        QCOMPARE(dialogs.opened, QStringList({"fmhybj"}));
        QCOMPARE(shownCard, QStringLiteral("1001"));
        // Once edited, nobody is selected: 编辑 turns to the category.
        QVERIFY(w.SelectedCardNo.isEmpty());
        button(w, "RzToolButton2")->click();
        QCOMPARE(dialogs.opened, QStringList({"fmhybj", "fmhylb"}));
    }

    void newMember_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QString>("birthDate");
        // flag is the userflag text expected after saving: 0 with the first radio button, 1 with
        // the second. An empty birth date leaves health empty.
        QTest::addColumn<QString>("flag");
        QTest::newRow("active, with a birth date") << false << QStringLiteral("1985-06-01") << QStringLiteral("0");
        QTest::newRow("disabled, no birth date") << true << QString() << QStringLiteral("1");
    }
    void newMember()
    {
        REQUIRE_DB(*mDb);
        QFETCH(bool, disabled);
        QFETCH(QString, birthDate);
        QFETCH(QString, flag);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A member clicked under another category does not decide the new member's category.
        clickMember(w, QStringLiteral("1001"));
        clickNode(w, QStringLiteral("[02]银卡"));
        Dialogs dialogs([&](QDialog *d) {
            auto *editor = qobject_cast<Tfmhybj *>(d);
            QVERIFY(editor);
            QCOMPARE(d->windowTitle(), QStringLiteral("会员编辑"));
            QVERIFY(!field<QLineEdit>(d, "RzEdit1")->isReadOnly());
            QVERIFY(field<QLineEdit>(d, "RzEdit1")->text().isEmpty());
            QVERIFY(field<QRadioButton>(d, "RadioButton1")->isChecked());
            QVERIFY(field<QComboBox>(d, "RzComboBox1")->currentText().isEmpty());
            // Two entries, the two names seeded into bl.
            QCOMPARE(field<QComboBox>(d, "RzComboBox1")->count(), 2);
            QVERIFY(editor->birthDateText().isEmpty());
            // Card and name carry blanks to show that both are stored trimmed.
            field<QLineEdit>(d, "RzEdit1")->setText(QStringLiteral(" 3001 "));
            field<QLineEdit>(d, "RzEdit2")->setText(QStringLiteral(" 孙八 "));
            field<QLineEdit>(d, "RzEdit3")->setText(QStringLiteral("86000000"));
            field<QLineEdit>(d, "RzEdit4")->setText(QStringLiteral("南京路2号"));
            field<QLineEdit>(d, "RzEdit5")->setText(QStringLiteral("新客户"));
            field<QLineEdit>(d, "RzEdit6")->setText(QStringLiteral("0088"));
            field<QLineEdit>(d, "RzEdit7")->setText(QStringLiteral("13700000000"));
            // Index 1 selects 糖尿病, the second seeded name, which memberRow reads back at position
            // 10.
            field<QComboBox>(d, "RzComboBox1")->setCurrentIndex(1);
            field<QRadioButton>(d, disabled ? "RadioButton2" : "RadioButton1")->setChecked(true);
            editor->setBirthDateText(birthDate);
            press(d, "RzBitBtn1");
        });
        button(w, "RzToolButton1")->click();
        QCOMPARE(dialogs.opened, QStringList({"fmhybj"}));
        QVERIFY(prompts.shown.isEmpty());
        // The category is 02 from the tree node, not 01 of the member clicked first. Spending
        // starts at 0, and no message is shown on success.
        QCOMPARE(memberRow(QStringLiteral("3001")),
                 QStringList({"3001", "孙八", "86000000", "南京路2号", "13700000000", "0088", flag, "新客户", "02", birthDate,
                              "糖尿病", "0"}));
        // The grid reloads category 02 and sorts the new card, as text, after 2001.
        QCOMPARE(cards(w), QStringList({"12", "120", "2001", "3001"}));
    }

    void buttonsActOnTheNodeReachedByKeyboard()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A member of [01] chosen, then the keyboard moves to [02]: that node is what counts.
        clickNode(w, QStringLiteral("[01]金卡"));
        clickMember(w, QStringLiteral("1001"));
        // Moving down from [01] with the keyboard makes [02] current without a click, and the
        // member list follows it, as the card check below shows.
        keyInTree(w, Qt::Key_Down);
        QCOMPARE(currentCaption(w), QStringLiteral("[02]银卡"));
        Dialogs added([&](QDialog *d) {
            field<QLineEdit>(d, "RzEdit1")->setText(QStringLiteral("3002"));
            field<QLineEdit>(d, "RzEdit2")->setText(QStringLiteral("周九"));
            press(d, "RzBitBtn1");
        });
        button(w, "RzToolButton1")->click();
        QCOMPARE(added.opened, QStringList({"fmhybj"}));
        // Position 8 of memberRow is the category code.
        QCOMPARE(memberRow(QStringLiteral("3002")).value(8), QStringLiteral("02"));
        QVERIFY(cards(w).contains(QStringLiteral("3002")) && !cards(w).contains(QStringLiteral("1001")));

        // Back on [01], 编辑 opens the category editor showing code 01, not the member editor for
        // 1001.
        keyInTree(w, Qt::Key_Up);
        QString shownCode;
        Dialogs edited([&](QDialog *d) { shownCode = field<QLineEdit>(d, "RzEdit1")->text(); });
        button(w, "RzToolButton2")->click();
        QCOMPARE(edited.opened, QStringList({"fmhylb"}));
        QCOMPARE(shownCode, QStringLiteral("01"));
    }

    void editorRefusals()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("[01]金卡"));
        bool stayedOpen = false;
        // All three saves happen within one opening of the editor. The checks stop at the first
        // empty field and put the focus there.
        Dialogs dialogs([&](QDialog *d) {
            press(d, "RzBitBtn1");
            QVERIFY(field<QLineEdit>(d, "RzEdit1")->hasFocus());
            // Trimmed, this card equals the existing 1001, so once a name is present the insert
            // fails in the database.
            field<QLineEdit>(d, "RzEdit1")->setText(QStringLiteral(" 1001 "));
            field<QLineEdit>(d, "RzEdit2")->setText(QStringLiteral("  "));
            press(d, "RzBitBtn1");
            QVERIFY(field<QLineEdit>(d, "RzEdit2")->hasFocus());
            // The number is taken.
            field<QLineEdit>(d, "RzEdit2")->setText(QStringLiteral("重复"));
            press(d, "RzBitBtn1");
            stayedOpen = d->isVisible();
        });
        button(w, "RzToolButton1")->click();
        QVERIFY(stayedOpen);
        // Validation messages carry a warning icon and the caption 系统提示信息; the database refusal
        // has no icon.
        QCOMPARE(prompts.texts(), QStringList({"会员编号不能为空！", "名称不能为空！", "数据存储错误"}));
        QCOMPARE(prompts.shown.at(0).caption, QStringLiteral("系统提示信息"));
        QCOMPARE(prompts.shown.at(0).icon, PromptService::Icon::Warning);
        QCOMPARE(prompts.shown.at(1).caption, QStringLiteral("系统提示信息"));
        QCOMPARE(prompts.shown.at(2).icon, PromptService::Icon::None);
        QCOMPARE(memberRow(QStringLiteral("1001")).at(1), QStringLiteral("张三"));
        // Still five members, and 1001 keeps its name, so the refused insert changed nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM hyzl")), 5);
    }

    void editAndDisableMember()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("[01]金卡"));
        clickMember(w, QStringLiteral("1002"));
        Dialogs dialogs([&](QDialog *d) {
            auto *editor = qobject_cast<Tfmhybj *>(d);
            // For an existing member the card is read-only and every field starts from the stored
            // row.
            QVERIFY(field<QLineEdit>(d, "RzEdit1")->isReadOnly());
            QCOMPARE(field<QLineEdit>(d, "RzEdit1")->text(), QStringLiteral("1002"));
            QCOMPARE(field<QLineEdit>(d, "RzEdit2")->text(), QStringLiteral("李四"));
            QCOMPARE(field<QLineEdit>(d, "RzEdit3")->text(), QStringLiteral("82345678"));
            QCOMPARE(field<QLineEdit>(d, "RzEdit5")->text(), QStringLiteral("老客户"));
            QCOMPARE(field<QComboBox>(d, "RzComboBox1")->currentText(), QStringLiteral("糖尿病"));
            QVERIFY(field<QRadioButton>(d, "RadioButton1")->isChecked());
            QCOMPARE(editor->birthDateText(), QStringLiteral("1975-11-03"));
            field<QLineEdit>(d, "RzEdit3")->setText(QStringLiteral("89999999"));
            field<QRadioButton>(d, "RadioButton2")->setChecked(true);
            // Delete empties the birth date.
            QTest::keyClick(field<QDateEdit>(d, "RzDateTimePicker1"), Qt::Key_Delete);
            QVERIFY(editor->birthDateText().isEmpty());
            press(d, "RzBitBtn1");
            // EditMode is empty once the save has gone through.
            QVERIFY(editor->EditMode.isEmpty());
        });
        button(w, "RzToolButton2")->click();
        QCOMPARE(dialogs.opened, QStringList({"fmhybj"}));
        QVERIFY(prompts.shown.isEmpty());
        // Only phone, userflag and health change. Fields 1002 never had read back empty, category
        // and remark stay, and xfje reads 0.
        QCOMPARE(memberRow(QStringLiteral("1002")),
                 QStringList({"1002", "李四", "89999999", "", "", "", "1", "老客户", "01", "", "糖尿病", "0"}));
        // Saving clears SelectedCardNo, and the grid's data set is reloaded with the new phone.
        QVERIFY(w.SelectedCardNo.isEmpty());
        QCOMPARE(w.ADOQuery2()->value(cards(w).indexOf(QStringLiteral("1002")), QStringLiteral("phone")).toString(),
                 QStringLiteral("89999999"));
    }

    // A birth date stored in another form is read; one the editor cannot read is kept.
    void birthDateInAnotherFormSurvivesAnEdit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        // stored is written to health before the window opens, shown is what the date picker
        // displays as yyyy-MM-dd, and saved is health after an edit of the phone alone. Readable
        // forms are saved normalised; an unreadable one is written back untouched.
        QTest::newRow("no leading zeros") << "1990-12-5" << "1990-12-05" << "1990-12-05";
        QTest::newRow("slashes") << "1990/1/05" << "1990-01-05" << "1990-01-05";
        QTest::newRow("with a time") << "1990-12-05 00:00:00" << "1990-12-05" << "1990-12-05";
        QTest::newRow("unreadable: kept") << "九零年" << "" << "九零年";
    }
    void birthDateInAnotherFormSurvivesAnEdit()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        exec(QStringLiteral("UPDATE hyzl SET health = ? WHERE cardno = '1002'"), {stored});
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        clickNode(w, QStringLiteral("[01]金卡"));
        clickMember(w, QStringLiteral("1002"));
        QString seen = QStringLiteral("not opened");
        Dialogs dialogs([&](QDialog *d) {
            const QDate picked = field<QDateEdit>(d, "RzDateTimePicker1")->date();
            // The test treats 1899-12-31 in the picker as its empty value.
            seen = picked == QDate(1899, 12, 31) ? QString() : picked.toString(QStringLiteral("yyyy-MM-dd"));
            field<QLineEdit>(d, "RzEdit3")->setText(QStringLiteral("89999999"));
            press(d, "RzBitBtn1");
        });
        button(w, "RzToolButton2")->click();
        QCOMPARE(seen, shown);
        QCOMPARE(memberRow(QStringLiteral("1002")).at(2), QStringLiteral("89999999"));
        // Position 9 is health: the birth date survives an edit that only touched the phone.
        QCOMPARE(memberRow(QStringLiteral("1002")).at(9), saved);
    }

    void memberDeletedElsewhereIsNotSaved()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("[01]金卡"));
        clickMember(w, QStringLiteral("1002"));
        bool stayedOpen = false;
        Dialogs dialogs([&](QDialog *d) {
            // The row disappears while the editor is open, so the update finds nothing to change.
            // The editor stays open and reports the storage error.
            exec(QStringLiteral("DELETE FROM hyzl WHERE cardno = '1002'"));
            press(d, "RzBitBtn1");
            stayedOpen = d->isVisible();
        });
        button(w, "RzToolButton2")->click();
        QVERIFY(stayedOpen);
        QCOMPARE(prompts.texts(), QStringList({"数据存储错误"}));
    }

    void rootEditsNothingButDoubleClickEdits()
    {
        REQUIRE_DB(*mDb);
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString shownCard;
        Dialogs dialogs([&](QDialog *d) { shownCard = field<QLineEdit>(d, "RzEdit1")->text(); });
        // Nothing selected in the tree yet.
        button(w, "RzToolButton2")->click();
        button(w, "RzToolButton1")->click();
        button(w, "RzToolButton3")->click();
        // On the root node a clicked member is not edited either: 编辑 opens nothing. A double-click
        // on the member's row then opens the member editor directly and leaves no member selected.
        clickNode(w, QStringLiteral("会员类别"));
        clickMember(w, QStringLiteral("2001"));
        button(w, "RzToolButton2")->click();
        QVERIFY(dialogs.opened.isEmpty());
        QTest::mouseDClick(memberGrid(w)->viewport(), Qt::LeftButton, {}, memberCell(w, QStringLiteral("2001")));
        QCOMPARE(dialogs.opened, QStringList({"fmhybj"}));
        QCOMPARE(shownCard, QStringLiteral("2001"));
        QVERIFY(w.SelectedCardNo.isEmpty());
    }

    void deleteMember()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("[01]金卡"));
        clickMember(w, QStringLiteral("1001"));
        // The queued No answers a question whose default is No, so the member stays with all
        // twelve columns.
        prompts.answers.enqueue(PromptService::Answer::No);
        button(w, "RzToolButton3")->click();
        QCOMPARE(prompts.texts(), QStringList({"确认删除此信息吗？"}));
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNoDefaultNo);
        QCOMPARE(memberRow(QStringLiteral("1001")).size(), 12);

        prompts.answers.enqueue(PromptService::Answer::Yes);
        button(w, "RzToolButton3")->click();
        QVERIFY(memberRow(QStringLiteral("1001")).isEmpty());
        QCOMPARE(cards(w), QStringList({"1002"}));
        QVERIFY(w.SelectedCardNo.isEmpty());
        // The tickets keep the card number.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM lsproofs WHERE cardno = '1001'")), 2);

        // With no member clicked, 删除 turns to the category, which still has a member.
        prompts.clear();
        button(w, "RzToolButton3")->click();
        QCOMPARE(prompts.texts(), QStringList({"该类别下有子目录或数据，不能删除"}));
    }

    // A list the database does not give: the box says in Chinese which list failed (the
    // database's own text goes to the log only), with the reason when the disk refused it.
    void listsTheDatabaseDoesNotGive()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Renaming a table away makes the next query that reads it fail. Each rename is undone
        // right after the one click that needs the failure.
        QVERIFY(exec(QStringLiteral("ALTER TABLE lsproofs RENAME TO lsproofs_away")));
        clickMember(w, QStringLiteral("1001"));
        QVERIFY(exec(QStringLiteral("ALTER TABLE lsproofs_away RENAME TO lsproofs")));
        QVERIFY(exec(QStringLiteral("ALTER TABLE hyzl RENAME TO hyzl_away")));
        clickNode(w, QStringLiteral("[02]银卡"));
        QVERIFY(exec(QStringLiteral("ALTER TABLE hyzl_away RENAME TO hyzl")));
        // Each failed list produces one message naming that list, with the caption 错误 and a
        // critical icon.
        QCOMPARE(prompts.texts(), QStringList({"读取会员消费记录失败", "读取会员失败"}));
        for (const auto &shown : std::as_const(prompts.shown)) {
            QCOMPARE(shown.caption, QStringLiteral("错误"));
            QCOMPARE(shown.icon, PromptService::Icon::Critical);
        }
        prompts.clear();

        if (TestDatabase::isPostgres())
            return; // the server sorts in files of its own
        // A category's members sorted by card in temporary files, past the file size limit the
        // program was started under (`ulimit -f`).
        QVERIFY(exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 40000) "
                                    "INSERT INTO hyzl (cardno, name, cardpno) SELECT 'K' || x, hex(randomblob(64)), '03' FROM c")));
        // unlimited holds whatever limits were in force, not necessarily none, so they can be
        // restored.
        struct rlimit unlimited;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        struct rlimit small = unlimited;
        // 256 * 1024 = 262144 bytes as the soft limit. The 40000 added names of 128 hex characters
        // each come to about 5.1 MB, far past it.
        small.rlim_cur = 256 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit is restored on the next line, before any check that could return early and
        // leave it in force for later tests.
        clickNode(w, QStringLiteral("[03]空卡"));
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        // The message adds the reason on a second line, after the name of the list.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("读取会员失败\n数据库的文件太大（超过了系统允许的文件大小）")});
    }

    // A server restart while the list shows: 编辑 and 删除 still reach the member clicked, never
    // the category behind it.
    void membersAfterServerRestart()
    {
        REQUIRE_DB(*mDb);
        if (!TestDatabase::isPostgres())
            QSKIP("the embedded database has no session to lose");
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("[01]金卡"));
        // After endOtherSessions the grid still shows the two members it had loaded.
        QVERIFY(mDb->endOtherSessions());
        QCOMPARE(cards(w), QStringList({"1001", "1002"}));
        clickMember(w, QStringLiteral("1002"));
        QString edited;
        {
            // The block ends the hook before the delete, whose question goes through
            // ScriptedPrompt rather than a dialog.
            Dialogs dialogs([&](QDialog *d) {
                if (qobject_cast<Tfmhybj *>(d))
                    edited = field<QLineEdit>(d, "RzEdit1")->text();
            });
            button(w, "RzToolButton2")->click();
            QCOMPARE(dialogs.opened, QStringList({"fmhybj"}));
        }
        QCOMPARE(edited, QStringLiteral("1002"));

        QVERIFY(mDb->endOtherSessions());
        clickMember(w, QStringLiteral("1001"));
        prompts.answers.enqueue(PromptService::Answer::Yes);
        button(w, "RzToolButton3")->click();
        QCOMPARE(prompts.texts(), QStringList({"确认删除此信息吗？"}));
        // The delete reached 1001 only; 1002 is still whole, so the category was not the target.
        QVERIFY(memberRow(QStringLiteral("1001")).isEmpty());
        QCOMPARE(memberRow(QStringLiteral("1002")).size(), 12);
    }

    void newCategory()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // On the root node, 新增 opens the category editor.
        clickNode(w, QStringLiteral("会员类别"));
        bool closed = false;
        Dialogs dialogs([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("会员类别"));
            auto *code = field<QLineEdit>(d, "RzEdit1");
            auto *name = field<QLineEdit>(d, "RzEdit2");
            QVERIFY(!code->isReadOnly());
            // An empty code is refused and the focus goes to the code field.
            press(d, "RzBitBtn1");
            QVERIFY(code->hasFocus());
            // Two characters at most: later keys, Backspace too, are dropped; Delete still works.
            QTest::keyClicks(code, QStringLiteral("057"));
            QCOMPARE(code->text(), QStringLiteral("05"));
            QTest::keyClick(code, Qt::Key_Backspace);
            QCOMPARE(code->text(), QStringLiteral("05"));
            code->setCursorPosition(0);
            QTest::keyClick(code, Qt::Key_Delete);
            QCOMPARE(code->text(), QStringLiteral("5"));
            QTest::keyClick(code, Qt::Key_Backspace); // nothing before the cursor
            code->setCursorPosition(0);
            QTest::keyClicks(code, QStringLiteral("0"));
            QCOMPARE(code->text(), QStringLiteral("05"));
            press(d, "RzBitBtn1");
            // With a code but no name, the name field takes the focus.
            QVERIFY(name->hasFocus());
            // A code that exists already.
            code->setText(QStringLiteral("01"));
            name->setText(QStringLiteral("重复"));
            // Code 01 exists, so the insert fails and the dialog stays open.
            press(d, "RzBitBtn1");
            QVERIFY(d->isVisible());
            code->setText(QStringLiteral("05"));
            // The name is stored trimmed, as the count with 钻石卡 below shows.
            name->setText(QStringLiteral(" 钻石卡 "));
            press(d, "RzBitBtn1");
            closed = !d->isVisible();
        });
        button(w, "RzToolButton1")->click();
        QVERIFY(closed);
        // Two validation messages, then one storage error; the caption and warning icon match
        // those of the member editor.
        QCOMPARE(prompts.texts(), QStringList({"类别编号不能为空！", "名称不能为空！", "数据存储错误"}));
        QCOMPARE(prompts.shown.at(0).caption, QStringLiteral("系统提示信息"));
        QCOMPARE(prompts.shown.at(0).icon, PromptService::Icon::Warning);
        // The new node follows the existing ones, and 01 keeps its name, so the refused duplicate
        // overwrote nothing.
        QCOMPARE(treeCaptions(w), QStringList({"会员类别", "[01]金卡", "[02]银卡", "[03]空卡", "[05]钻石卡"}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM cardp WHERE cardpno = '05' AND cardname = '钻石卡'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM cardp WHERE cardpno = '01' AND cardname = '金卡'")), 1);

        // The new category takes members at once.
        clickNode(w, QStringLiteral("[05]钻石卡"));
        QCOMPARE(w.NodeCode, QStringLiteral("05"));
        QCOMPARE(cards(w), QStringList());
    }

    void renameCategory()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("[01]金卡"));
        Dialogs dialogs([&](QDialog *d) {
            // Editing a category locks its code and loads both fields.
            QVERIFY(field<QLineEdit>(d, "RzEdit1")->isReadOnly());
            QCOMPARE(field<QLineEdit>(d, "RzEdit1")->text(), QStringLiteral("01"));
            QCOMPARE(field<QLineEdit>(d, "RzEdit2")->text(), QStringLiteral("金卡"));
            field<QLineEdit>(d, "RzEdit2")->setText(QStringLiteral("白金卡"));
            press(d, "RzBitBtn1");
        });
        button(w, "RzToolButton2")->click();
        QVERIFY(prompts.shown.isEmpty());
        // The tree caption follows the rename at once, without reopening the window.
        QCOMPARE(treeCaptions(w).at(1), QStringLiteral("[01]白金卡"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM cardp WHERE cardpno = '01' AND cardname = '白金卡'")), 1);

        // A category another workstation removed meanwhile is reported, and the tree keeps its
        // caption.
        clickNode(w, QStringLiteral("[03]空卡"));
        // Removed after the node was chosen, so the update finds no row. The tree is not reloaded
        // and keeps the old caption.
        exec(QStringLiteral("DELETE FROM cardp WHERE cardpno = '03'"));
        bool stayedOpen = false;
        Dialogs again([&](QDialog *d) {
            field<QLineEdit>(d, "RzEdit2")->setText(QStringLiteral("新名"));
            press(d, "RzBitBtn1");
            stayedOpen = d->isVisible();
        });
        button(w, "RzToolButton2")->click();
        QVERIFY(stayedOpen);
        QCOMPARE(prompts.texts(), QStringList({"数据存储错误"}));
        QCOMPARE(treeCaptions(w).at(3), QStringLiteral("[03]空卡"));
    }

    void deleteCategory()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("会员类别"));
        // The root node cannot be deleted, and no question is even asked.
        button(w, "RzToolButton3")->click();
        QVERIFY(prompts.shown.isEmpty());

        clickNode(w, QStringLiteral("[02]银卡"));
        // Category 02 still has members, so the delete is refused before any question.
        button(w, "RzToolButton3")->click();
        QCOMPARE(prompts.texts(), QStringList({"该类别下有子目录或数据，不能删除"}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM cardp")), 3);

        prompts.clear();
        clickNode(w, QStringLiteral("[03]空卡"));
        prompts.answers.enqueue(PromptService::Answer::No);
        button(w, "RzToolButton3")->click();
        QCOMPARE(prompts.texts(), QStringList({"确认删除此类别吗？"}));
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNoDefaultNo);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM cardp")), 3);
        prompts.answers.enqueue(PromptService::Answer::Yes);
        button(w, "RzToolButton3")->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM cardp WHERE cardpno = '03'")), 0);
        QCOMPARE(treeCaptions(w), QStringList({"会员类别", "[01]金卡", "[02]银卡"}));
        // Only the empty category went; the five members are untouched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM hyzl")), 5);
    }

    void locateOneMember_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("card");
        // Each text matches one member through a different field. Matching is by part of the
        // value, as 139000 within 13900000001 and 老客 within 老客户 show, and the typed text is
        // trimmed first.
        QTest::newRow("card number") << QStringLiteral(" 2001 ") << QStringLiteral("2001");
        QTest::newRow("name") << QStringLiteral("赵六") << QStringLiteral("12");
        QTest::newRow("phone") << QStringLiteral("82345678") << QStringLiteral("1002");
        QTest::newRow("mobile") << QStringLiteral("139000") << QStringLiteral("1001");
        QTest::newRow("card printed") << QStringLiteral("007") << QStringLiteral("1001");
        QTest::newRow("postal code") << QStringLiteral("510000") << QStringLiteral("2001");
        QTest::newRow("remark") << QStringLiteral("老客") << QStringLiteral("1002");
    }
    void locateOneMember()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, text);
        QFETCH(QString, card);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A no-op act records any dialog that opens. None must, because a single match is selected
        // directly.
        Dialogs dialogs([](QDialog *) {});
        auto *locate = w.findChild<QLineEdit *>(QStringLiteral("RzEdit1"));
        locate->setText(text);
        QTest::keyClick(locate, Qt::Key_Return);
        QVERIFY(dialogs.opened.isEmpty());
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(currentCard(w), card);
        // Locating is not clicking: 编辑 and 删除 do not act on the located member.
        QVERIFY(w.SelectedCardNo.isEmpty());
    }

    void locateSeveralThroughThePickList()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The grid sorted by card number, descending: 120 comes before 12.
        const int cardColumn = w.ADOQuery2()->fieldIndex(QStringLiteral("cardno"));
        // The signal is emitted directly, not through a mouse click, twice on the card column.
        memberGrid(w)->horizontalHeader()->sectionClicked(cardColumn);
        memberGrid(w)->horizontalHeader()->sectionClicked(cardColumn);
        QCOMPARE(cards(w), QStringList({"2001", "120", "12", "1002", "1001"}));

        QStringList offered, offeredTitles;
        QString choose = QStringLiteral("12");
        // choose is captured by reference, so the test changes the pick between presses: a card
        // selects that row of the pick list, while an empty one cancels.
        Dialogs dialogs([&](QDialog *d) {
            auto *grid = field<QTableView>(d, "RzDBGrid1");
            offeredTitles = titles(grid);
            offered.clear();
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                offered << grid->model()->index(r, 0).data().toString();
            if (choose.isEmpty()) {
                press(d, "RzBitBtn2");
                return;
            }
            grid->setCurrentIndex(grid->model()->index(offered.indexOf(choose), 0));
            press(d, "RzBitBtn1");
        });
        auto *locate = w.findChild<QLineEdit *>(QStringLiteral("RzEdit1"));
        // "12" is in the cards 12 and 120 and in the phone of 1001.
        locate->setText(QStringLiteral("12"));
        QTest::keyClick(locate, Qt::Key_Return);
        QCOMPARE(dialogs.opened, QStringList({"fxd"}));
        // The pick list orders the three matches by card, ascending, unlike the grid's descending
        // order.
        QCOMPARE(offered, QStringList({"1001", "12", "120"}));
        QCOMPARE(offeredTitles, QStringList({"编号", "名称", "电话", "地址"}));
        QCOMPARE(locate->text(), QStringLiteral("12"));
        // The picked member, not the first card that begins with its number.
        QCOMPARE(currentCard(w), QStringLiteral("12"));

        choose = QStringLiteral("1001");
        QTest::keyClick(locate, Qt::Key_Return);
        // Picking 1001 writes its card into the locate field.
        QCOMPARE(locate->text(), QStringLiteral("1001"));
        QCOMPARE(currentCard(w), QStringLiteral("1001"));

        // Cancelled: the first card, as shown, that begins with the typed text.
        choose.clear();
        locate->setText(QStringLiteral("12"));
        QTest::keyClick(locate, Qt::Key_Return);
        // With the grid in descending order, 120 is the first shown card that begins with 12. 1001
        // matched only by phone, so it is not a candidate.
        QCOMPARE(currentCard(w), QStringLiteral("120"));
        QVERIFY(prompts.shown.isEmpty());
    }

    void locateFindsNothing_data()
    {
        QTest::addColumn<QString>("text");
        // % and _ would be wildcards in a LIKE pattern but are matched as plain characters here;
        // the quoted text is matched as text and finds nothing.
        QTest::newRow("no such text") << QStringLiteral("不存在");
        QTest::newRow("percent taken literally") << QStringLiteral("%");
        QTest::newRow("underscore taken literally") << QStringLiteral("_");
        QTest::newRow("quote") << QStringLiteral("1001' OR '1'='1");
    }
    void locateFindsNothing()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, text);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Dialogs dialogs([](QDialog *) {});
        auto *locate = w.findChild<QLineEdit *>(QStringLiteral("RzEdit1"));
        locate->setText(text);
        QTest::keyClick(locate, Qt::Key_Return);
        // Nothing found gives one message with no icon and opens no pick list.
        QCOMPARE(prompts.texts(), QStringList({"没有符合条件的单据"}));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::None);
        QVERIFY(dialogs.opened.isEmpty());
    }

    void memberFilterAndItsExport()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("members.xlsx"));
        QStringList byBirthday, byDisease;
        QString countFooter, countTitle;
        Dialogs dialogs([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("会员过滤"));
            // The first radio button, on by default, filters by birth date.
            QVERIFY(field<QRadioButton>(d, "RzRadioButton1")->isChecked());
            auto *grid = field<QTableView>(d, "QLDBGrid1");
            auto *footer = field<GridFooter>(d, "QLDBGrid1Footer");
            const auto shown = [grid] {
                QStringList out;
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    out << grid->model()->index(r, 1).data().toString();
                return out;
            };
            press(d, "RzBitBtn1"); // nothing typed: nothing listed
            QCOMPARE(grid->model()->rowCount(), 0);
            // Trimmed to 05-12, this matches the birth dates 1980-05-12 and 1990-05-12 of 1001 and
            // 2001.
            field<QLineEdit>(d, "RzEdit1")->setText(QStringLiteral(" 05-12 "));
            press(d, "RzBitBtn1");
            QCOMPARE(titles(grid), QStringList({"卡类", "卡号", "姓名", "地址", "电话", "出生日期", "病类", "编号", "手机",
                                               "消费"}));
            byBirthday = shown();
            // The footer puts the label 记录数 under the card column and the row count, 2, under
            // address.
            countTitle = footer->footerText(QStringLiteral("cardno"));
            countFooter = footer->footerText(QStringLiteral("address"));
            // The export asks for a file; cancelled, nothing is written.
            press(d, "RzBitBtn2");
            prompts.fileNames.enqueue(file);
            press(d, "RzBitBtn2");

            field<QRadioButton>(d, "RzRadioButton2")->setChecked(true);
            // Disease matching is by part of the text: 高血压 finds 1001's 高血压 and 2001's 慢性高血压病.
            field<QLineEdit>(d, "RzEdit1")->setText(QStringLiteral("高血压"));
            press(d, "RzBitBtn1");
            byDisease = shown();
            // % is taken literally here too, so no member matches.
            field<QLineEdit>(d, "RzEdit1")->setText(QStringLiteral("%"));
            press(d, "RzBitBtn1");
            QCOMPARE(grid->model()->rowCount(), 0);
        });
        button(w, "RzToolButton11")->click();
        QCOMPARE(dialogs.opened, QStringList({"hyglfm"}));
        QCOMPARE(byBirthday, QStringList({"1001", "2001"}));
        QCOMPARE(countTitle, QStringLiteral("记录数"));
        QCOMPARE(countFooter, QStringLiteral("2"));
        QCOMPARE(byDisease, QStringList({"1001", "2001"}));
        QCOMPARE(prompts.texts(), QStringList({"数据成功导出"}));
        QCOMPARE(prompts.shown.size(), 3); // two save dialogs

        const XlsxFile x = readXlsx(file, QStringLiteral("J5"));
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        QCOMPARE(s.value(QStringLiteral("A3")).toString(), QStringLiteral("卡类"));
        QCOMPARE(s.value(QStringLiteral("J3")).toString(), QStringLiteral("消费"));
        QCOMPARE(s.value(QStringLiteral("A4")).toString(), QStringLiteral("01"));
        // Row 4 holds 1001. Column H keeps 007 as text with number format @, so the leading zeros
        // survive.
        QCOMPARE(s.value(QStringLiteral("B4")).toString(), QStringLiteral("1001"));
        QCOMPARE(s.value(QStringLiteral("F4")).toString(), QStringLiteral("1980-05-12"));
        QCOMPARE(s.value(QStringLiteral("H4")).toString(), QStringLiteral("007"));
        QCOMPARE(s.cell(QStringLiteral("H4")).type, QStringLiteral("s"));
        QCOMPARE(s.cell(QStringLiteral("H4")).numberFormat, QStringLiteral("@"));
        QCOMPARE(s.value(QStringLiteral("B5")).toString(), QStringLiteral("2001"));
        // B6 is empty: the export held the two rows of the birth-date filter, which ran before the
        // disease search.
        QVERIFY(s.value(QStringLiteral("B6")).isNull());
    }

    void memberGridExport()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("[01]金卡"));
        button(w, "RzToolButton5")->click(); // cancelled
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grid.xlsx"));
        prompts.fileNames.enqueue(file);
        button(w, "RzToolButton5")->click();
        QCOMPARE(prompts.texts(), QStringList({"数据成功导出"}));
        QCOMPARE(prompts.shown.size(), 3); // two save dialogs
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        // The sheet mirrors the grid's ten visible columns, 卡号 to 病类, with titles in row 3, so K3
        // is empty.
        QCOMPARE(s.value(QStringLiteral("A3")).toString(), QStringLiteral("卡号"));
        QCOMPARE(s.value(QStringLiteral("J3")).toString(), QStringLiteral("病类"));
        QVERIFY(s.value(QStringLiteral("K3")).isNull());
        QCOMPARE(s.value(QStringLiteral("A4")).toString(), QStringLiteral("1001"));
        // G4 holds 1001's spending, 120.5, written as a number.
        QCOMPARE(s.value(QStringLiteral("G4")).toDouble(), 120.5);
        QCOMPARE(s.value(QStringLiteral("A5")).toString(), QStringLiteral("1002"));
        // Only category 01's two members are exported.
        QVERIFY(s.value(QStringLiteral("A6")).isNull());
    }

    void typedDiseaseJoinsTheList()
    {
        REQUIRE_DB(*mDb);
        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, QStringLiteral("[01]金卡"));
        clickMember(w, QStringLiteral("1001"));
        QStringList listed;
        Dialogs dialogs([&](QDialog *d) {
            auto *diseases = field<QComboBox>(d, "RzComboBox1");
            auto *remark = field<QLineEdit>(d, "RzEdit5");
            listed.clear();
            for (int i = 0; i < diseases->count(); ++i)
                listed << diseases->itemText(i);
            // The act runs for both edits. On the second, where 哮喘 is already listed, it only
            // records the list and returns without saving.
            if (listed.contains(QStringLiteral("哮喘")))
                return;
            // Known ones (compared trimmed) and an empty field add nothing.
            diseases->setFocus();
            // Moving the focus to the remark field and back between texts gives each text its own
            // focus-out.
            diseases->setEditText(QStringLiteral(" 高血压 "));
            remark->setFocus();
            diseases->setFocus();
            diseases->clearEditText();
            remark->setFocus();
            diseases->setFocus();
            diseases->clearEditText();
            typeText(diseases->lineEdit(), QStringLiteral("哮喘"));
            remark->setFocus();
            press(d, "RzBitBtn1");
        });
        button(w, "RzToolButton2")->click();
        // Three rows in bl: only 哮喘 was added, once, and it became 1001's medrequ.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM bl")), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM bl WHERE name = '哮喘'")), 1);
        QCOMPARE(memberRow(QStringLiteral("1001")).at(10), QStringLiteral("哮喘"));
        // The next member edit offers it.
        clickMember(w, QStringLiteral("1002"));
        button(w, "RzToolButton2")->click();
        // The new name is appended after the two seeded ones.
        QCOMPARE(listed, QStringList({"高血压", "糖尿病", "哮喘"}));
    }

    void consumptionDetails()
    {
        REQUIRE_DB(*mDb);
        // RETURNING gives back each new goods id, so the ticket lines can refer to it.
        const QString newGoods = QStringLiteral("INSERT INTO goods (bz, F_goodsname, f_goodstyle, F_goodsunit, F_goodsarea)"
                                                " VALUES (3, ?, '10片', '盒', '广州') RETURNING F_spid");
        QHash<QString, int> ids;
        for (const QString &name : {QStringLiteral("阿莫西林"), QStringLiteral("维C银翘片"), QStringLiteral("布洛芬"),
                                    QStringLiteral("板蓝根")}) {
            QSqlQuery q;
            q.prepare(newGoods);
            q.addBindValue(name);
            QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
            ids.insert(name, q.value(0).toInt());
        }
        const QString line = QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_qty, F_price, F_money,"
                                            " F_enddate, F_goodsproofno) VALUES (?, ?, ?, ?, ?, ?, '2026-01-01', 'B1')");
        QVERIFY(exec(line, {QStringLiteral("LS0000002"), 1, ids.value(QStringLiteral("阿莫西林")), 2.0, 50.0, 100.0}));
        QVERIFY(exec(line, {QStringLiteral("LS0000001"), 2, ids.value(QStringLiteral("维C银翘片")), 1.0, 30.2, 30.2}));
        QVERIFY(exec(line, {QStringLiteral("LS0000001"), 1, ids.value(QStringLiteral("布洛芬")), 1.0, 20.0, 20.0}));
        QVERIFY(exec(line, {QStringLiteral("LS0000003"), 1, ids.value(QStringLiteral("板蓝根")), 1.0, 9.0, 9.0}));

        Tfmhygl w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList goods, amounts, shownTitles;
        Dialogs dialogs([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("会员消费明细"));
            auto *grid = field<QTableView>(d, "QLDBGrid1");
            shownTitles = titles(grid);
            QAbstractItemModel *m = grid->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                // Model columns 5 and 11 are read directly; amounts go through QString::number, so
                // 20.0 prints as 20.
                goods << m->index(r, 5).data().toString();
                amounts << QString::number(m->index(r, 11).data().toDouble());
            }
        });
        // The grid's current row decides, clicked or not.
        memberGrid(w)->setCurrentIndex(memberGrid(w)->model()->index(0, 0));
        // Row 0 of the grid is 1001, the first card in text order.
        button(w, "RzToolButton9")->click();
        QCOMPARE(dialogs.opened, QStringList({"fmhyxfmx"}));
        QCOMPARE(shownTitles, QStringList({"单号", "日期", "销售员", "付款方式", "时间", "品名", "单位", "规格", "产地", "数量",
                                           "单价", "金额", "有效期", "批号"}));
        QCOMPARE(goods, QStringList({"布洛芬", "维C银翘片", "阿莫西林"}));
        QCOMPARE(amounts, QStringList({"20", "30.2", "100"}));
    }
};

#include "phygl_test.moc"
PHARMA_TEST(MemberWindowTest, BothEngines)
