/*
 * Drives the retail counter window Tfmlskp through keys and widgets against a fresh test database:
 * the ticket number and lists it opens with, lines found by code, mnemonic, id or pick list,
 * member prices, quantity caps and splits across stock batches, the quantity keys, the checks
 * before payment, doses and the doctor's fee, the saved ticket and the reset after it, rounding,
 * prescription sources and deleting lines. Helpers send keys where a cashier's keys go, to an open
 * cell editor or else to the grid, and read cells by 1-based row. Payment is reached through
 * Modal::ScopedHook, either recording the ticket draft and rejecting or clicking the payment
 * dialog's confirm button.
 */
#include "app/core/session.h"
#include "windowdriver.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/pmain.h"
#include "app/windows.h"
#include "app/xd.h"
#include "platform/core/money.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "retail/plskp.h"
#include "retail/plssk.h"
#include "wiring/menuwiring.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>
#include <optional>

using namespace shop;
using C = TicketModel;

namespace {

// The shop every counter test starts from. Goods A has front batches of 5 (default location,
// expiring first), 3 (default location) and 10 (the other front location); B a per-sale limit
// of 4; C front stock 20 and more in the store; G a free gift; Z a price of 0; S stock only in
// the store.
struct Shop {
    // Ids of the goods described above, valid only in the database that makeShop filled.
    qint64 a = 0, b = 0, c = 0, g = 0, z = 0, s = 0;
    // A's stock ids in the order created: A1 and A2 at the default front location, A3 at the other
    // front location.
    QList<qint64> aBatches;
};

Shop makeShop()
{
    Shop s;
    addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
    // A second front location and a store location; goods with stock only in the store are refused
    // at the counter.
    addLocation(QStringLiteral("前台二"), QStringLiteral("前台"), 1);
    addLocation(QStringLiteral("仓库"), QStringLiteral("合格品库"), 1);
    s.a = addGoods({QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxljn"), QStringLiteral("6901234567890"), 12.5, 11});
    s.b = addGoods({QStringLiteral("维C银翘片"), QStringLiteral("wcyqp"), QStringLiteral("6909999000011"), 3.3, 3, 4});
    s.c = addGoods({QStringLiteral("板蓝根颗粒"), QStringLiteral("blgkl"), QStringLiteral("6905555000022"), 8, 7.5});
    s.g = addGoods({QStringLiteral("赠品口罩"), QStringLiteral("zpkz"), QStringLiteral("6906666000033"), 0, 0});
    s.z = addGoods({QStringLiteral("棉签"), QStringLiteral("mq"), QStringLiteral("6906666000044"), 0, 0});
    s.s = addGoods({QStringLiteral("库房药"), QStringLiteral("kfy"), QStringLiteral("6907777000055"), 6, 6});
    s.aBatches << addStock(s.a, QStringLiteral("前台"), 5, QStringLiteral("2026-03-01"), QStringLiteral("A1"))
               << addStock(s.a, QStringLiteral("前台"), 3, QStringLiteral("2026-09-01"), QStringLiteral("A2"))
               << addStock(s.a, QStringLiteral("前台二"), 10, QStringLiteral("2026-01-01"), QStringLiteral("A3"));
    addStock(s.b, QStringLiteral("前台"), 50, QStringLiteral("2027-01-01"));
    addStock(s.c, QStringLiteral("前台"), 20, QStringLiteral("2027-01-01"));
    addStock(s.c, QStringLiteral("仓库"), 100, QStringLiteral("2027-01-01"));
    addStock(s.g, QStringLiteral("前台"), 10, QStringLiteral("2027-01-01"));
    addStock(s.z, QStringLiteral("前台"), 10, QStringLiteral("2027-01-01"));
    addStock(s.s, QStringLiteral("仓库"), 10, QStringLiteral("2027-01-01"));
    // A department 01 with two staff under it; the counter's salesperson list shows the two
    // persons only.
    addStaff(QStringLiteral("01"), QStringLiteral("药房"), QStringLiteral("yf"));
    addStaff(QStringLiteral("0101"), QStringLiteral("张三"), QStringLiteral("zs"));
    addStaff(QStringLiteral("0102"), QStringLiteral("李四"), QStringLiteral("ls"));
    addMember(QStringLiteral("1001"), QStringLiteral("王五"), QStringLiteral("0"), 100, QStringLiteral("13800000001"));
    // 1002 is the card the member lookup refuses.
    addMember(QStringLiteral("1002"), QStringLiteral("王六"), QStringLiteral("1"), 50);
    addMember(QStringLiteral("1003"), QStringLiteral("王七"), QStringLiteral("0"), 20.5);
    addDoctor(QStringLiteral("李医生"), 10);
    return s;
}

// A counter under a main window, with the login state and parameter it reads.
struct Counter {
    // Fills the session before the window is created, so the counter is built under these values.
    explicit Counter(const QString &minusStores, const QString &user = QStringLiteral("admin"),
                     const QString &returnFlag = QStringLiteral("1"))
    {
        Session::current().user = user;
        Session::current().retailReturnFlag = returnFlag;
        Session::current().minusStoresFlag = minusStores;
        counter = std::make_unique<Tfmlskp>();
        counter->show();
    }
    // Declared before counter, so the main window is constructed first and, by member destruction
    // order, destroyed after the counter.
    Tfmmain main;
    std::unique_ptr<Tfmlskp> counter;
};

using drive::child;

// Reads a named line edit or, failing that, a label such as the LED total or a status pane.
QString text(QWidget &w, const char *name)
{
    if (auto *edit = w.findChild<QLineEdit *>(QString::fromLatin1(name)))
        return edit->text();
    return child<QLabel>(w, name)->text();
}

// Keys go where the cashier's keys go: the open cell editor, else the grid.
QWidget *gridTarget(Tfmlskp &w)
{
    // Closed editors may remain as hidden children named gridEditor, so only a visible one is
    // taken.
    const auto editors = w.lineGrid()->findChildren<QLineEdit *>(QStringLiteral("gridEditor"));
    for (QLineEdit *e : editors)
        if (!e->isHidden())
            return e;
    return w.lineGrid();
}

// The target is looked up again for each key, so a key that opens the cell editor sends the
// following keys into it.
void type(Tfmlskp &w, const QString &keys)
{
    for (QChar ch : keys)
        QTest::keyClick(gridTarget(w), ch.toLatin1());
}

void key(Tfmlskp &w, Qt::Key k)
{
    QTest::keyClick(gridTarget(w), k);
}

// Code and Return take the goods; for a given quantity, Backspace removes the single character of
// the default quantity before the digits are typed, and the last Return confirms. Without a
// quantity the last Return keeps the default 1.
void enterLine(Tfmlskp &w, const QString &code, const QString &qty = QString())
{
    type(w, code);
    key(w, Qt::Key_Return);
    if (!qty.isEmpty()) {
        key(w, Qt::Key_Backspace);
        type(w, qty);
    }
    key(w, Qt::Key_Return);
}

QPoint caret(Tfmlskp &w)
{
    // Returns (column, row) with a 1-based row, matching cell(); QPoint(1, 4) is column 1 of the
    // fourth row.
    const QModelIndex i = w.lineGrid()->currentIndex();
    return QPoint(i.column(), i.row() + 1);
}

QString cell(Tfmlskp &w, int row, int col)
{
    // Rows are 1-based here and 0-based in the model.
    return w.ticket()->text(row - 1, col);
}

QStringList column(Tfmlskp &w, int col, int rows)
{
    QStringList out;
    for (int r = 1; r <= rows; ++r)
        out << cell(w, r, col);
    return out;
}

void enterField(QWidget &w, const char *name, const QString &value)
{
    auto *edit = child<QLineEdit>(w, name);
    edit->setText(value);
    QTest::keyClick(edit, Qt::Key_Return);
}

void leave(QWidget *field)
{
    // Sends only the FocusOut event, so the field runs its leave handling without focus actually
    // moving.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

void salesperson(Tfmlskp &w)
{
    enterField(w, "RzEdit3", QStringLiteral("zs"));
}

// Picks the row whose 名称 is `name` in the pick list and confirms it.
int pick(QDialog *d, const QString &name)
{
    auto *xd = qobject_cast<Tfxd *>(d);
    if (!xd)
        return QDialog::Rejected;
    for (int r = 0; r < xd->rowCount(); ++r)
        if (xd->value(r, QStringLiteral("名称")).toString() == name)
            xd->grid()->setCurrentIndex(xd->grid()->model()->index(r, 0));
    xd->RzBitBtn1Click();
    const int result = xd->isVisible() ? QDialog::Rejected : xd->result();
    return result;
}

int countOf(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Records what reaches the payment dialog.
struct PaymentSpy {
    // Installs a hook that, when the payment dialog Tfmlssk opens, copies the counter's ticket
    // draft and rejects, so nothing is paid; draft stays empty if payment is never reached. Any
    // other dialog is rejected.
    explicit PaymentSpy(Tfmlskp &w)
        : hook([this, &w](QDialog *d) -> int {
              if (!qobject_cast<Tfmlssk *>(d))
                  return QDialog::Rejected;
              draft = w.ticketDraft();
              return int(QDialog::Rejected);
          })
    {
    }
    std::optional<TicketDraft> draft;
    Modal::ScopedHook hook;
};

// A counter that may not sell below zero, its salesperson typed and one line of goods A.
struct LineOfA {
    // prompts is declared first so it is in place before the counter is built and the line
    // entered; w binds to s.counter, so s must be declared before it.
    LineOfA() : s(QStringLiteral("0")), w(*s.counter)
    {
        salesperson(w);
        enterLine(w, QStringLiteral("amxljn"));
    }
    ScriptedPrompt prompts;
    Counter s;
    Tfmlskp &w;
};

} // namespace

class CounterWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithNumberListsAndTillRow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        QCOMPARE(w.windowTitle(), QStringLiteral("零售开票"));
        // The first ticket number in an empty database.
        QCOMPARE(w.ticketNo(), QStringLiteral("LS0000001"));
        // The number is the cashier's reference for a customer's query: at the width the main
        // window opens with, the whole of it shows in its large font.
        w.resize(1010, 600);
        // Lets the resize be laid out before the label's room is measured.
        QCoreApplication::processEvents();
        auto *number = child<QLabel>(w, "RzLabel4");
        const int needed = number->fontMetrics().horizontalAdvance(number->text());
        QVERIFY2(number->contentsRect().width() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(number->contentsRect().width()).arg(needed)));
        // The label's right edge also lies inside the window, so the border does not cut it off.
        QVERIFY(number->mapTo(&w, QPoint(number->width(), 0)).x() <= w.width());
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("前台"));
        // The location list holds one entry although makeShop adds two front locations.
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->count(), 1);
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("早班"));
        QCOMPARE(child<QComboBox>(w, "RzComboBox3")->findText(QStringLiteral("李医生")), 0);
        QCOMPARE(child<QComboBox>(w, "RzComboBox3")->currentText(), QString());
        QCOMPARE(child<QComboBox>(w, "RzComboBox2")->count(), 2); // persons, not the department
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("0.0"));
        QCOMPARE(w.ticket()->headerData(C::Batch, Qt::Horizontal).toString(), QStringLiteral("生产批号"));
        QVERIFY(w.lineGrid()->isColumnHidden(C::Supplier));
        // A new ticket starts with 11 rows.
        QCOMPARE(w.ticket()->rowCount(), 11);
        // Opening a counter stores an lspara row for it.
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lspara WHERE F_skjno = 'ls' AND F_cdport = '2'")), 1);
        // A second counter takes the next number but adds no second lspara row.
        Tfmlskp again;
        QCOMPARE(again.ticketNo(), QStringLiteral("LS0000002"));
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lspara")), 1);
    }

    void menuItemOpensOneCounter()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        Tfmmain main;
        wireMenus();
        // Opening twice through mnuA01 gives back the same window and leaves one MDI sub-window.
        Windows::opener(QStringLiteral("mnuA01"))();
        QVERIFY(fmlskp);
        Tfmlskp *first = fmlskp;
        Windows::opener(QStringLiteral("mnuA01"))();
        QCOMPARE(fmlskp.data(), first);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        fmlskp->close();
        // The window is deleted some time after close(), so its deletion is polled.
        QTRY_VERIFY(!fmlskp);
        Windows::unwireAll();
    }

    void singleFrontLocationBecomesTheDefault_data()
    {
        QTest::addColumn<int>("fronts");
        QTest::addColumn<QString>("flags");
        QTest::newRow("one") << 1 << QStringLiteral("0");
        QTest::newRow("two") << 2 << QStringLiteral("11");
    }
    void singleFrontLocationBecomesTheDefault()
    {
        QFETCH(int, fronts);
        QFETCH(QString, flags);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // Every front location is added with flag 1.
        for (int i = 0; i < fronts; ++i)
            addLocation(QStringLiteral("前台%1").arg(i), QStringLiteral("前台"), 1);
        addLocation(QStringLiteral("仓库"), QStringLiteral("合格品库"), 1);
        // Opening the counter sets a lone front location's flag to 0 and leaves two front
        // locations at 1; the flags are read in F_storeloc order and joined, giving 0 or 11.
        Counter s(QStringLiteral("0"));
        QSqlQuery q(QStringLiteral("SELECT F_flag FROM storeloc WHERE F_loctype = '前台' ORDER BY F_storeloc"));
        QString got;
        while (q.next())
            got += q.value(0).toString();
        QCOMPARE(got, flags);
        // Each front location is offered in either case.
        QCOMPARE(child<QComboBox>(*s.counter, "ComboBox2")->count(), fronts);
    }

    void walkInSaleByCodeShortCodeAndId()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        ScriptedPrompt prompts;
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        // Rejects any dialog, so no pick list can place goods unseen.
        Modal::ScopedHook noDialog([](QDialog *) { return int(QDialog::Rejected); });

        // An empty salesperson raises one message, and 010, which begins both 0101 and 0102, the
        // other.
        enterField(w, "RzEdit3", QString());
        enterField(w, "RzEdit3", QStringLiteral("010"));
        QCOMPARE(prompts.texts(), (QStringList{"请输入员工编号或简码", "请输入精确查询条件"}));
        prompts.clear();
        salesperson(w);
        QCOMPARE(text(w, "RzEdit3"), QStringLiteral("张三"));
        // After the salesperson the caret goes to the first column of the first line.
        QCOMPARE(caret(w), QPoint(1, 1));

        // By barcode, with quantity 2; the caret then moves on to the next row.
        enterLine(w, QStringLiteral("6901234567890"), QStringLiteral("2"));
        QCOMPARE(caret(w), QPoint(1, 2));
        // The upper-case WCYQ finds wcyqp, so the mnemonic matches regardless of case.
        enterLine(w, QStringLiteral("WCYQ"));
        // An id that no code contains (a short one would also match codes holding its digits).
        exec(QStringLiteral("UPDATE goods SET F_spid = 8080 WHERE F_spid = ?"), {shop.c});
        exec(QStringLiteral("UPDATE singprof SET F_spid = 8080 WHERE F_spid = ?"), {shop.c});
        enterLine(w, QStringLiteral("8080"), QStringLiteral("3"));
        QCOMPARE(prompts.texts(), QStringList{});
        QCOMPARE(column(w, C::Name, 4), (QStringList{"阿莫西林胶囊", "维C银翘片", "板蓝根颗粒", ""}));
        QCOMPARE(column(w, C::Qty, 3), (QStringList{"2", "1", "3"}));
        QCOMPARE(column(w, C::Price, 3), (QStringList{"12.5", "3.3", "8"}));
        // 25.00 = 2 x 12.5, 3.30 = 1 x 3.3, 24.00 = 3 x 8; together 52.3 on the LED.
        QCOMPARE(column(w, C::Amount, 3), (QStringList{"25.00", "3.30", "24.00"}));
        QCOMPARE(column(w, C::StoreLoc, 3), (QStringList{"前台", "前台", "前台"}));
        QCOMPARE(cell(w, 1, C::StockId), QString::number(shop.aBatches.first()));
        QCOMPARE(cell(w, 1, C::Salesperson), QStringLiteral("张三"));
        QCOMPARE(cell(w, 1, C::Shelf), QStringLiteral("A1"));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("52.3"));
        QCOMPARE(text(w, "RzStatusPane4"), QStringLiteral("52.3"));
        QCOMPARE(w.ZcbFen, qint64(6 * 400));
        QCOMPARE(caret(w), QPoint(1, 4));

        // Unknown code, goods only in the store, and a code under an empty line.
        type(w, QStringLiteral("nosuch"));
        key(w, Qt::Key_Return);
        // An unknown code leaves the caret on the fourth row.
        QCOMPARE(caret(w), QPoint(1, 4));
        type(w, QStringLiteral("kfy"));
        key(w, Qt::Key_Return);
        QCOMPARE(prompts.texts(), (QStringList{"没有符合条件的商品.", "零售货位没有此商品，请从库房调拨"}));
        // The store-only goods is refused and its row stays empty.
        QVERIFY(!w.ticket()->isPresent(3));
        QCOMPARE(caret(w), QPoint(1, 4));
        // Moves the caret to the sixth row, leaving rows 4 and 5 empty above it.
        w.lineGrid()->setCurrentIndex(w.ticket()->index(5, C::Code));
        type(w, QStringLiteral("wcyqp"));
        QCOMPARE(cell(w, 6, C::Code), QString());
        key(w, Qt::Key_Return);
        QCOMPARE(caret(w), QPoint(2, 6));
        // After Return the caret is on column 2 of row 6 while that row stays empty, so the goods
        // was not placed there.
        QVERIFY(!w.ticket()->isPresent(5));
    }

    void severalMatchesOfferThePickList()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        // A second goods beginning amxl, with no stock at all, so amxl matches two goods.
        addGoods({QStringLiteral("阿莫西林颗粒"), QStringLiteral("amxlkl"), QStringLiteral("6901234000000"), 9, 8});
        ScriptedPrompt prompts;
        // Negative stock allowed here.
        Counter s(QStringLiteral("1"));
        Tfmlskp &w = *s.counter;
        salesperson(w);
        QString offered;
        Modal::ScopedHook hook([&](QDialog *d) {
            // Records the pick dialog's mode and picks the capsules by name.
            offered = qobject_cast<Tfxd *>(d)->PickMode;
            return pick(d, QStringLiteral("阿莫西林胶囊"));
        });
        type(w, QStringLiteral("amxl"));
        key(w, Qt::Key_Return);
        QCOMPARE(offered, QStringLiteral("lskp"));
        QCOMPARE(cell(w, 1, C::Code), QString::number(shop.a));
        QCOMPARE(cell(w, 1, C::Amount), QStringLiteral("12.50"));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("12.5"));
        // After a pick the caret waits on the quantity of the first line.
        QCOMPARE(caret(w), QPoint(C::Qty, 1));

        // The goods without front stock is refused from the pick list too.
        Modal::ScopedHook other([&](QDialog *d) { return pick(d, QStringLiteral("阿莫西林颗粒")); });
        w.lineGrid()->setCurrentIndex(w.ticket()->index(1, C::Code));
        type(w, QStringLiteral("amxl"));
        key(w, Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{"零售货位没有此商品，请从库房调拨"});
        // Even with negative stock allowed, goods without front stock is refused from the pick
        // list.
        QVERIFY(!w.ticket()->isPresent(1));
    }

    void memberSaleAtMemberPrices()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        salesperson(w);
        enterLine(w, QStringLiteral("blgkl")); // before the member: retail price

        enterField(w, "RzEdit1", QStringLiteral("王六")); // a disabled card
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的会员"});
        // Found by phone number: card 1001, its name and its value of 100 fill in.
        enterField(w, "RzEdit1", QStringLiteral("13800000001"));
        QCOMPARE(text(w, "RzEdit1"), QStringLiteral("1001"));
        QCOMPARE(text(w, "RzEdit6"), QStringLiteral("王五"));
        QCOMPARE(text(w, "RzEdit2"), QStringLiteral("100"));
        {
            QString mode;
            int offered = 0;
            // The prefix matches three members; the refused 1002 is left out, so two are offered
            // and 1003 is picked.
            Modal::ScopedHook hook([&](QDialog *d) {
                mode = qobject_cast<Tfxd *>(d)->PickMode;
                offered = qobject_cast<Tfxd *>(d)->rowCount();
                return pick(d, QStringLiteral("王七"));
            });
            enterField(w, "RzEdit1", QStringLiteral("王"));
            QCOMPARE(mode, QStringLiteral("lshy"));
            QCOMPARE(offered, 2);
        }
        QCOMPARE(text(w, "RzEdit1"), QStringLiteral("1003"));
        QCOMPARE(text(w, "RzEdit2"), QStringLiteral("20.5"));
        // After the pick the window is active again and focus is on the salesperson field.
        QVERIFY(drive::activeAgain(&w));
        QVERIFY(child<QLineEdit>(w, "RzEdit3")->hasFocus());

        w.lineGrid()->setCurrentIndex(w.ticket()->index(1, C::Code));
        enterLine(w, QStringLiteral("amxljn"), QStringLiteral("2"));
        // The line entered before the member keeps the retail 8, and A now takes its member price
        // 11, so 8 + 2 x 11 = 30.
        QCOMPARE(column(w, C::Price, 2), (QStringList{"8", "11"}));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("30"));

        // A text that finds nobody leaves no member behind: no member prices, no card number.
        prompts.clear();
        enterField(w, "RzEdit1", QStringLiteral("zzz"));
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的会员"});
        for (const char *cleared : {"RzEdit1", "RzEdit6", "RzEdit2"})
            QCOMPARE(text(w, cleared), QString());
        w.lineGrid()->setCurrentIndex(w.ticket()->index(2, C::Code));
        enterLine(w, QStringLiteral("blgkl"));
        QCOMPARE(cell(w, 3, C::Price), QStringLiteral("8"));
        QCOMPARE(w.ticketDraft().cardNo, QString());
    }

    void quantityCaps_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("qtys");
        QTest::addColumn<QStringList>("messages");
        // A's 12 go 5 from A1, 3 from A2 and the remaining 4 from A3; a quantity filled in by the
        // split shows two decimals.
        QTest::newRow("over the first batch: spread in expiry order")
            << "0" << "amxljn" << "12" << QStringList{"5", "3", "4.00", ""} << QStringList{};
        // 7.5 takes the 5 of A1 and 2.5 from A2.
        QTest::newRow("fractional") << "0" << "amxljn" << "7.5" << QStringList{"5", "2.50", ""} << QStringList{};
        // B's limit of 4 holds whether or not negative stock is allowed.
        QTest::newRow("per-sale limit") << "0" << "wcyqp" << "6" << QStringList{"4", ""}
                                        << QStringList{"零售数量不能大于单笔限售量"};
        QTest::newRow("per-sale limit, negative stock allowed")
            << "1" << "wcyqp" << "6" << QStringList{"4", ""} << QStringList{"零售数量不能大于单笔限售量"};
        // C has 20 at the front; the 100 in the store does not count.
        QTest::newRow("front stock") << "0" << "blgkl" << "25" << QStringList{"20.00", ""}
                                     << QStringList{"零售数量不能大于零售库存总量"};
        // With negative stock allowed, 25 of A stays on one line although the front holds 18.
        QTest::newRow("negative stock allowed: neither cap nor split")
            << "1" << "amxljn" << "25" << QStringList{"25", ""} << QStringList{};
    }
    void quantityCaps()
    {
        QFETCH(QString, flag);
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(QStringList, qtys);
        QFETCH(QStringList, messages);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Counter s(flag);
        Tfmlskp &w = *s.counter;
        salesperson(w);
        enterLine(w, code, typed);
        QCOMPARE(prompts.texts(), messages);
        QCOMPARE(column(w, C::Qty, int(qtys.size())), qtys);
        // The last expected row is the empty one, so the sum covers the filled rows only; for the
        // first data row 5 x 12.5 + 3 x 12.5 + 4 x 12.5 = 150.
        double sum = 0;
        for (int r = 1; r < qtys.size(); ++r)
            sum += cell(w, r, C::Qty).toDouble() * cell(w, r, C::Price).toDouble();
        QCOMPARE(text(w, "RzLEDDisplay1").toDouble(), TicketModel::round2(sum));
        // A cap keeps the caret on the quantity; otherwise it goes to the next free line.
        QCOMPARE(caret(w), messages.isEmpty() ? QPoint(1, int(qtys.size())) : QPoint(C::Qty, 1));
    }

    void splitInsertsBelowWithEachBatch()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        LineOfA sale;
        Tfmlskp &w = sale.w;
        ScriptedPrompt &prompts = sale.prompts;
        // A line of C after A, so the rows inserted by the split can be seen to push it down.
        enterLine(w, QStringLiteral("blgkl"), QStringLiteral("2"));
        // Back to the first line: 12 is more than its first batch; the caret is held there
        // until Enter confirms the quantity.
        w.lineGrid()->setCurrentIndex(w.ticket()->index(0, C::Qty));
        type(w, QStringLiteral("12"));
        // Down does not leave the cell while the quantity is unconfirmed; the amount already shows
        // 12 x 12.5 = 150.00.
        key(w, Qt::Key_Down);
        QCOMPARE(caret(w), QPoint(C::Qty, 1));
        QCOMPARE(cell(w, 1, C::Amount), QStringLiteral("150.00"));
        // Return splits row 1 into three rows inserted below it, pushing C to the fourth.
        key(w, Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{});
        QCOMPARE(column(w, C::Name, 5), (QStringList{"阿莫西林胶囊", "阿莫西林胶囊", "阿莫西林胶囊", "板蓝根颗粒", ""}));
        QCOMPARE(column(w, C::Qty, 4), (QStringList{"5", "3", "4.00", "2"}));
        QCOMPARE(column(w, C::StockId, 3),
                 (QStringList{QString::number(shop.aBatches[0]), QString::number(shop.aBatches[1]),
                              QString::number(shop.aBatches[2])}));
        QCOMPARE(column(w, C::Batch, 3), (QStringList{"A1", "A2", "A3"}));
        QCOMPARE(column(w, C::StoreLoc, 3), (QStringList{"前台", "前台", "前台二"}));
        QCOMPARE(column(w, C::Expiry, 3), (QStringList{"2026-03-01", "2026-09-01", "2026-01-01"}));
        QCOMPARE(column(w, C::Price, 3), (QStringList{"12.5", "12.5", "12.5"}));
        // 166 = 150 for A's three lines plus 2 x 8 for C.
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("166"));
        QCOMPARE(text(w, "RzStatusPane2"), QStringLiteral("10"));
        QCOMPARE(caret(w), QPoint(1, 4));

        // Another batch of the line's own goods from the batch grid.
        w.lineGrid()->setCurrentIndex(w.ticket()->index(0, C::Qty));
        // Clicking the quantity cell fills the batch grid RzDBGrid1 with A's three batches, the
        // line's own batch selected first.
        QTest::mouseClick(w.lineGrid()->viewport(), Qt::LeftButton, {},
                          w.lineGrid()->visualRect(w.ticket()->index(0, C::Qty)).center());
        auto *batches = child<QTableView>(w, "RzDBGrid1");
        QCOMPARE(batches->model()->rowCount(), 3);
        QCOMPARE(batches->currentIndex().row(), 0);
        // The selected batch in white on the described colour 12615808 (#8080C0), focused or not.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(batches->palette().color(group, QPalette::Highlight), QColor(0x80, 0x80, 0xC0));
            QCOMPARE(batches->palette().color(group, QPalette::HighlightedText), QColor(Qt::white));
        }
        const QModelIndex third = batches->model()->index(2, 0);
        batches->setCurrentIndex(third);
        // A double-click moves row 1 to A3 and keeps its quantity of 5.
        emit batches->doubleClicked(third);
        QCOMPARE(cell(w, 1, C::StockId), QString::number(shop.aBatches[2]));
        QCOMPARE(cell(w, 1, C::Qty), QStringLiteral("5"));
        QCOMPARE(text(w, "RzStatusPane2"), QStringLiteral("10"));
    }

    // A line moved to the last batch by a double-click takes more than that batch from the
    // others; a second line of the goods is capped by what the first leaves.
    void lastBatchAndSecondLineNeverSellShort()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        LineOfA sale;
        Tfmlskp &w = sale.w;
        ScriptedPrompt &prompts = sale.prompts;
        // Fills the batch grid for row 1 by clicking its quantity cell.
        QTest::mouseClick(w.lineGrid()->viewport(), Qt::LeftButton, {},
                          w.lineGrid()->visualRect(w.ticket()->index(0, C::Qty)).center());
        auto *batches = child<QTableView>(w, "RzDBGrid1");
        const QModelIndex last = batches->model()->index(2, 0);
        // Row 1 now draws on A3, which holds 10.
        emit batches->doubleClicked(last);
        QCOMPARE(cell(w, 1, C::StockId), QString::number(shop.aBatches[2]));
        w.lineGrid()->setCurrentIndex(w.ticket()->index(0, C::Qty));
        key(w, Qt::Key_Backspace);
        type(w, QStringLiteral("12"));
        // 12 exceeds A3's 10, so a second line takes the other 2 from A1 without a prompt.
        key(w, Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{});
        QCOMPARE(column(w, C::Qty, 2), (QStringList{"10", "2.00"}));
        QCOMPARE(column(w, C::StockId, 2),
                 (QStringList{QString::number(shop.aBatches[2]), QString::number(shop.aBatches[0])}));

        // 18 at the front, 12 on the ticket: a second line of 10 is cut to 6.
        enterLine(w, QStringLiteral("amxljn"), QStringLiteral("10"));
        // The capped quantity is shown with two decimals and the caret stays on it.
        QCOMPARE(prompts.texts(), QStringList{"零售数量不能大于零售库存总量"});
        QCOMPARE(cell(w, 3, C::Qty), QStringLiteral("6.00"));
        QCOMPARE(caret(w), QPoint(C::Qty, 3));
    }

    // typed is sent key by key once A has been taken; qty and total are what row 1 and the LED
    // then show, with A at 12.5.
    void quantityKeysAndNegativeLines_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("returnFlag");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("messages");
        // For admin, flag 1 still lets the minus through.
        QTest::newRow("admin sells a negative line") << "admin" << "1" << "-2" << "-2" << "-25" << QStringList{};
        // A cashier with flag 0 may enter a minus.
        QTest::newRow("return right") << "cashier" << "0" << "-1" << "-1" << "-12.5" << QStringList{};
        // A cashier with flag 1: the minus is dropped and 2 remains.
        QTest::newRow("no minus without the right") << "cashier" << "1" << "-2" << "2" << "25" << QStringList{};
        // The second point and the later minuses are ignored, leaving -1.5; -1.5 x 12.5 = -18.75.
        QTest::newRow("one point, one minus") << "admin" << "1" << "-1..5--" << "-1.5" << "-18.75" << QStringList{};
        // Letters are dropped without a message.
        QTest::newRow("letters never") << "admin" << "1" << "2x" << "2" << "25" << QStringList{};
        // A minus after a digit is refused with the format message and the cell keeps 1.
        QTest::newRow("not a number") << "admin" << "1" << "1-" << "1" << "12.5" << QStringList{"输入格式错误"};
        // A point as the first key is refused the same way.
        QTest::newRow("point first") << "admin" << "1" << "." << "1" << "12.5" << QStringList{"输入格式错误"};
    }

    // A quantity refused inside the cell editor is told after the editor's key or paste has
    // been handled: a message box takes the focus, which closes and frees the editor, and the
    // counter must still be there afterwards with the ticket and the cell as they were.
    void refusedQuantityKeepsTheCellAndTheTicket_data()
    {
        QTest::addColumn<QString>("returnFlag");
        QTest::addColumn<QString>("pasted"); // empty: "." typed instead
        QTest::addColumn<QString>("message");
        QTest::newRow("point typed first") << "0" << "" << "输入格式错误";
        QTest::newRow("text pasted") << "0" << "abc" << "输入格式错误";
        QTest::newRow("negative pasted without the return right") << "1" << "-5" << "您没有退货权限，数量不能为负数";
    }
    void refusedQuantityKeepsTheCellAndTheTicket()
    {
        QFETCH(QString, returnFlag);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        // Answers as a message box does as far as the counter can tell: takes the focus, runs
        // the deferred deletions.
        struct FocusTakingPrompt : ScriptedPrompt {
            // Widget given focus whenever a message is shown; null leaves focus where it is.
            QWidget *focus = nullptr;
            // Counts messages shown while the key or paste was still being handled; it must stay
            // 0.
            int duringKey = 0;
            bool inKey = false;
            Answer showMessage(QWidget *parent, const QString &text, const QString &caption, Icon icon,
                           Buttons buttons) override
            {
                duringKey += inKey;
                if (focus)
                    focus->setFocus();
                // Frees a cell editor closed by the focus change, so the counter must cope with it
                // being gone.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return ScriptedPrompt::showMessage(parent, text, caption, icon, buttons);
            }
        } prompts;
        Counter s(QStringLiteral("0"), QStringLiteral("cashier"), returnFlag);
        Tfmlskp &w = *s.counter;
        prompts.focus = child<QLineEdit>(w, "RzEdit7");
        salesperson(w);
        enterLine(w, QStringLiteral("amxljn"), QStringLiteral("2"));
        w.lineGrid()->setCurrentIndex(w.ticket()->index(0, C::Qty));
        // The counter's own row and column trackers are set to match the caret placed above.
        w.CurrentRow = 1;
        w.CurrentCol = C::Qty;
        // Opens the cell editor on the quantity, which gridTarget then returns.
        w.lineGrid()->edit(w.lineGrid()->currentIndex());
        QWidget *editor = gridTarget(w);
        QVERIFY(editor != w.lineGrid());
        prompts.inKey = true;
        if (pasted.isEmpty()) {
            static_cast<QLineEdit *>(editor)->selectAll();
            // The point replaces the whole text, becoming its first character.
            QTest::keyClick(editor, '.');
        } else {
            QGuiApplication::clipboard()->setText(pasted);
            static_cast<QLineEdit *>(editor)->selectAll();
            // Ctrl+V pastes the clipboard over the selected text.
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        }
        prompts.inKey = false;
        QCOMPARE(prompts.duringKey, 0);
        // The refusal is shown only now, after the key was handled.
        QCoreApplication::processEvents();
        QCOMPARE(prompts.texts(), QStringList{message});
        QCOMPARE(cell(w, 1, C::Qty), QStringLiteral("2"));
        // 25 = 2 x 12.5, the total before the refused key.
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("25"));
        QCOMPARE(caret(w), QPoint(C::Qty, 1));

        // The save checks the right again, whatever put the quantity there.
        prompts.clear();
        prompts.focus = nullptr;
        // Writes -5 straight into the model, past the editor's checks.
        w.ticket()->setText(0, C::Qty, QStringLiteral("-5"));
        PaymentSpy payment(w);
        child<QPushButton>(w, "RzBitBtn3")->click();
        // With flag 1 the cashier lacks the return right, so the payment button refuses before the
        // payment dialog opens.
        if (returnFlag == u"1") {
            QCOMPARE(prompts.texts(), QStringList{"您没有退货权限，数量不能为负数"});
            QVERIFY(!payment.draft);
        }
        // No payment happened in either case, so A's stock is still 5 + 3 + 10 = 18.
        QCOMPARE(goodsQty(shop.a), 18.0);
    }
    void quantityKeysAndNegativeLines()
    {
        QFETCH(QString, user);
        QFETCH(QString, returnFlag);
        QFETCH(QString, typed);
        QFETCH(QString, qty);
        QFETCH(QString, total);
        QFETCH(QStringList, messages);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Counter s(QStringLiteral("0"), user, returnFlag);
        Tfmlskp &w = *s.counter;
        salesperson(w);
        // Row 1 takes A, and the caret waits on its quantity for the typed keys.
        type(w, QStringLiteral("amxljn"));
        key(w, Qt::Key_Return);
        type(w, typed);
        QCoreApplication::processEvents(); // a refusal is told once the key has been handled
        QCOMPARE(prompts.texts(), messages);
        QCOMPARE(cell(w, 1, C::Qty), qty);
        QCOMPARE(text(w, "RzLEDDisplay1"), total);
    }

    void checksBeforePayment()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        PaymentSpy payment(w);
        // The payment button with no salesperson is refused before the payment dialog.
        child<QPushButton>(w, "RzBitBtn3")->click();
        QCOMPARE(prompts.texts(), QStringList{"销售员不能为空"});
        QVERIFY(!payment.draft);

        prompts.clear();
        salesperson(w);
        enterLine(w, QStringLiteral("zpkz")); // a free gift of amount 0
        enterLine(w, QStringLiteral("amxljn"), QStringLiteral("2"));
        // F12 reaches payment as the button does; the gift's amount of 0 is accepted.
        key(w, Qt::Key_F12);
        QCOMPARE(prompts.texts(), QStringList{});
        QVERIFY(payment.draft);
        QCOMPARE(w.LastSavedNo, w.ticketNo()); // not paid: the ticket stays
        QCOMPARE(cell(w, 1, C::Name), QStringLiteral("赠品口罩"));

        payment.draft.reset();
        // A zero amount on goods that is not a gift is refused, and the caret goes to the amount
        // cell of row 3.
        enterLine(w, QStringLiteral("mq")); // amount 0, not a gift
        key(w, Qt::Key_F12);
        QCOMPARE(prompts.texts(), QStringList{"零售金额不能为０"});
        QVERIFY(!payment.draft);
        QCOMPARE(caret(w), QPoint(C::Amount, 3));
    }

    void dosesAndDoctorFeeInTheTotal()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        PaymentSpy payment(w);
        salesperson(w);
        enterLine(w, QStringLiteral("amxljn"), QStringLiteral("2"));
        enterLine(w, QStringLiteral("wcyqp"));
        // 2 x 12.5 + 3.3 = 28.3.
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("28.3"));

        auto *doses = child<QLineEdit>(w, "RzNumericEdit1");
        key(w, Qt::Key_F8);
        doses->clear();
        leave(doses);
        // An empty dose count is refused when the field is left.
        QCOMPARE(prompts.texts(), QStringList{"请输入付数。。。"});
        doses->setText(QStringLiteral("3"));
        leave(doses);
        // 3 doses x 28.3 = 84.9, while RzStatusPane4 keeps the per-dose 28.3.
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("84.9"));
        QCOMPARE(text(w, "RzStatusPane4"), QStringLiteral("28.3"));

        auto *doctor = child<QComboBox>(w, "RzComboBox3");
        doctor->setCurrentText(QStringLiteral("王医生")); // not in the list: nothing changes
        QCOMPARE(text(w, "RzNumericEdit2"), QStringLiteral("0"));
        doctor->setCurrentText(QStringLiteral("李医生"));
        // The listed doctor brings a fee of 10, added once: 84.9 + 10 = 94.9.
        QCOMPARE(text(w, "RzNumericEdit2"), QStringLiteral("10"));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("94.9"));

        child<QPushButton>(w, "RzBitBtn3")->click();
        QVERIFY(payment.draft);
        // The draft carries money in fen: 28.3 per dose is 2830, the fee 1000, and 3 x 2830 + 1000
        // = 9490 in all.
        QCOMPARE(payment.draft->doses, 3);
        QCOMPARE(payment.draft->perDoseFen, qint64(2830));
        QCOMPARE(payment.draft->doctorFeeFen, qint64(1000));
        QCOMPARE(payment.draft->totalFen, qint64(9490));
        QCOMPARE(payment.draft->doctor, QStringLiteral("李医生"));
        QCOMPARE(payment.draft->staff, QStringLiteral("张三"));
        QCOMPARE(payment.draft->proofNo, QStringLiteral("LS0000001"));
        QCOMPARE(payment.draft->location, QStringLiteral("前台"));
        QCOMPARE(payment.draft->shift, QStringLiteral("早班"));
        QCOMPARE(payment.draft->operatorName, QStringLiteral("admin"));
        QCOMPARE(payment.draft->minusStoresFlag, QStringLiteral("0"));
        QCOMPARE(payment.draft->costFen, qint64(3 * 400));

        // Clearing the doctor takes the fee back out.
        doctor->setCurrentText(QString());
        QCOMPARE(text(w, "RzNumericEdit2"), QStringLiteral("0"));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("84.9"));
        // A key in the grid starts again at one dose.
        w.lineGrid()->setCurrentIndex(w.ticket()->index(1, C::Qty));
        type(w, QStringLiteral("2"));
        QCOMPARE(doses->text(), QStringLiteral("1"));
        // With one dose the total is per dose again: 2 x 12.5 + 2 x 3.3 = 31.6.
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("31.6"));
    }

    // A paid ticket of 2 doses: the stock moves what was charged, and the counter starts the
    // next ticket keeping the shift, the location and the prescription fields.
    void paidTicketResetsTheCounter()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        ScriptedPrompt prompts;
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        salesperson(w);
        // Member 1001, so A sells at its member price 11.
        enterField(w, "RzEdit1", QStringLiteral("1001"));
        enterField(w, "RzEdit7", QStringLiteral("赵病人"));
        enterLine(w, QStringLiteral("amxljn"), QStringLiteral("2"));
        child<QLineEdit>(w, "RzNumericEdit1")->setText(QStringLiteral("2"));
        leave(child<QLineEdit>(w, "RzNumericEdit1"));
        child<QComboBox>(w, "RzComboBox3")->setCurrentText(QStringLiteral("李医生"));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("54")); // 2 x 11 x 2 doses + 10
        // Clicks the payment dialog's confirm button and returns its result, so the ticket is paid
        // and saved.
        Modal::ScopedHook pay([](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
            return d->result();
        });
        key(w, Qt::Key_F12);
        QCOMPARE(prompts.texts(), QStringList{});
        QCOMPARE(w.LastSavedNo, QStringLiteral("LS0000001"));
        // 2 per dose x 2 doses = 4 leave A's stock of 18.
        QCOMPARE(goodsQty(shop.a), 18.0 - 4);
        // One saved head of 54 with 2 doses.
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lsproofs WHERE F_money = 54 AND f_fs = 2")), 1);

        // The counter has moved on to the next number.
        QCOMPARE(w.ticketNo(), QStringLiteral("LS0000002"));
        QVERIFY(!w.ticket()->isPresent(0));
        for (const char *emptied : {"RzEdit1", "RzEdit6", "RzEdit2", "RzEdit3", "RzStatusPane2", "RzStatusPane3"})
            QCOMPARE(text(w, emptied), QString());
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("0"));
        QCOMPARE(text(w, "RzNumericEdit1"), QStringLiteral("0"));
        QCOMPARE(text(w, "RzNumericEdit2"), QStringLiteral("0"));
        QCOMPARE(child<QComboBox>(w, "RzComboBox3")->currentText(), QString());
        QCOMPARE(text(w, "RzEdit7"), QStringLiteral("赵病人"));
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("早班"));
        // The batch grid is emptied too.
        QCOMPARE(child<QTableView>(w, "RzDBGrid1")->model()->rowCount(), 0);

        // Nothing typed since the save: no line, no payment, no number used up.
        salesperson(w);
        child<QPushButton>(w, "RzBitBtn3")->click();
        QCOMPARE(prompts.texts(), QStringList{"没有零售商品，不能收款"});
        // Refused before a number is used: still LS0000002 and still one saved head.
        QCOMPARE(w.ticketNo(), QStringLiteral("LS0000002"));
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lsproofs")), 1);
    }

    // Each line's amount is rounded to the fen once, so the lines saved for several doses add
    // up to the total the customer paid (a line of 2.664 over 3 doses is 7.98, not 7.99).
    void savedLinesAddUpToTheTotalCharged()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        salesperson(w);
        enterLine(w, QStringLiteral("blgkl"), QStringLiteral("0.333")); // 0.333 x 8
        auto *doses = child<QLineEdit>(w, "RzNumericEdit1");
        doses->setText(QStringLiteral("3"));
        leave(doses);
        // 0.333 x 8 = 2.664, shown rounded to 2.66 per dose; 3 x 2.66 = 7.98.
        QCOMPARE(text(w, "RzStatusPane4"), QStringLiteral("2.66"));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("7.98"));
        Modal::ScopedHook pay([](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
            return d->result();
        });
        key(w, Qt::Key_F12);
        QCOMPARE(prompts.texts(), QStringList{});
        // Reads the head's money next to the sum of its line amounts.
        QSqlQuery q(QStringLiteral("SELECT s.F_money, (SELECT sum(m.F_money) FROM lsproofm m WHERE m.f_proofno = s.F_proofno) "
                                   "FROM lsproofs s"));
        QVERIFY(q.next());
        QCOMPARE(Money::toFen(q.value(0).toDouble()), qint64(798));
        QCOMPARE(Money::toFen(q.value(1).toDouble()), qint64(798));
    }

    // A price stored beyond the fen by an older version sells at its fen: the line shows,
    // stores and multiplies one figure, walk-in and member alike.
    void aPriceBeyondTheFenSellsAtItsFen_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        // 28.745 sells at 28.75, and 3 x 28.75 = 86.25.
        QTest::newRow("retail 28.745") << QString() << "28.75" << "86.25";
        // With card 1001 the member price 1.005 sells at 1.01, and 3 x 1.01 = 3.03.
        QTest::newRow("member 1.005") << "1001" << "1.01" << "3.03";
    }
    void aPriceBeyondTheFenSellsAtItsFen()
    {
        QFETCH(QString, card);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        QSqlQuery u;
        // These two columns hold C's retail and member prices, as the two data rows show.
        u.prepare(QStringLiteral("UPDATE goods SET f_saleprice2 = 28.745, F_hyj = 1.005 WHERE F_spid = ?"));
        u.addBindValue(shop.c);
        QVERIFY(u.exec());
        ScriptedPrompt prompts;
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        salesperson(w);
        if (!card.isEmpty())
            enterField(w, "RzEdit1", card);
        w.lineGrid()->setCurrentIndex(w.ticket()->index(0, C::Code));
        enterLine(w, QStringLiteral("blgkl"), QStringLiteral("3"));
        QCOMPARE(cell(w, 1, C::Price), price);
        QCOMPARE(cell(w, 1, C::Amount), amount);
        Modal::ScopedHook pay([](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
            return d->result();
        });
        key(w, Qt::Key_F12);
        QCOMPARE(prompts.texts(), QStringList{});
        QSqlQuery q(QStringLiteral("SELECT m.F_price, m.F_money, s.F_money FROM lsproofm m"
                                   " JOIN lsproofs s ON s.F_proofno = m.f_proofno"));
        QVERIFY(q.next());
        // The stored line price, line money and head money all match what the line showed.
        QCOMPARE(Money::numberText(q.value(0).toDouble()), price);
        QCOMPARE(Money::text(Money::toFen(q.value(1).toDouble())), amount);
        QCOMPARE(Money::text(Money::toFen(q.value(2).toDouble())), amount);
    }

    void prescriptionSourceIsAppendedOnRequest()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        // The first question is answered No, the second Yes.
        prompts.answers << PromptService::Answer::No << PromptService::Answer::Yes;
        Counter s(QStringLiteral("0"));
        auto *source = child<QComboBox>(*s.counter, "RzComboBox1");
        // A source text with a trailing space, not yet in the list.
        source->setEditText(QStringLiteral("社区医院 "));
        leave(source);
        // After a No the next leave asks again; its Yes appends the source.
        leave(source);
        QCOMPARE(prompts.texts(), (QStringList{"要追加此处方来源吗？", "要追加此处方来源吗？"}));
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示信息"));
        // The list entry is found by its trimmed text, while cfly stores the text as typed.
        QCOMPARE(source->findText(QStringLiteral("社区医院")), 0);
        QSqlQuery q(QStringLiteral("SELECT cflymx FROM cfly"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("社区医院 "));
        QVERIFY(!q.next());
        source->setEditText(QStringLiteral("社区医院"));
        leave(source);
        // The trimmed text is now in the list, so leaving asks nothing more.
        QCOMPARE(prompts.shown.size(), 2);
    }

    void deletingLines()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        // The first delete is answered No, the second Yes.
        prompts.answers << PromptService::Answer::No << PromptService::Answer::Yes;
        Counter s(QStringLiteral("0"));
        Tfmlskp &w = *s.counter;
        salesperson(w);
        enterLine(w, QStringLiteral("amxljn"));
        enterLine(w, QStringLiteral("wcyqp"));
        w.lineGrid()->setCurrentIndex(w.ticket()->index(0, C::Name));
        key(w, Qt::Key_F5);
        QCOMPARE(column(w, C::Name, 2), (QStringList{"阿莫西林胶囊", "维C银翘片"})); // answered No
        key(w, Qt::Key_F5);
        QCOMPARE(prompts.texts(), (QStringList{"确认要删除当前行吗?", "确认要删除当前行吗?"}));
        QCOMPARE(cell(w, 1, C::Name), QStringLiteral("维C银翘片"));
        // The deleted row is removed, not blanked: 11 rows become 10.
        QCOMPARE(w.ticket()->rowCount(), 10);
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("3.3"));
        // The caret stays on row 1, which now holds B.
        QCOMPARE(caret(w), QPoint(1, 1));

        // The last row is blanked; the grid keeps its rows.
        const int last = w.ticket()->rowCount();
        w.lineGrid()->setCurrentIndex(w.ticket()->index(last - 1, C::Code));
        // Yes for the delete of the last row.
        prompts.answers << PromptService::Answer::Yes;
        key(w, Qt::Key_F5);
        QCOMPARE(w.ticket()->rowCount(), last);
    }
};

#include "plskp_test.moc"
PHARMA_TEST(CounterWindowTest, BothEngines)
