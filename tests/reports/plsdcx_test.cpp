#include "pdftext.h"
#include "planprobe.h"
#include "progresscancel.h"
#include "stallwatch.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/dataset.h"
#include "app/hiddenselectbox.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/core/retailticketquery.h"
#include "reports/plsdcx.h"
#include "retail/core/ticketsave.h"
#include "retail/plsth.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace shop;

namespace {

using drive::field;

const QDate kDay(2026, 12, 1);

} // namespace

class TicketQueryTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    qint64 mGoods = 0, mRow = 0, mFlaggedRow = 0;

    QSqlDatabase db() { return mDb->db(); }

    void sell(const QString &no, const QString &cashier, qint64 row, double qty, const QString &card = QString())
    {
        TicketDraft d;
        d.proofNo = NextDocumentNumber(QStringLiteral("LSProof"), db()); // as the counter draws it
        QCOMPARE(d.proofNo, no);
        d.date = kDay.toString(QStringLiteral("yyyy-MM-dd"));
        d.staff = QStringLiteral("王药师");
        d.shift = QStringLiteral("早班");
        d.cardNo = card;
        d.operatorName = cashier;
        d.minusStoresFlag = QStringLiteral("1");
        d.totalFen = d.perDoseFen = qint64(qty * 300);
        TicketDraftLine l;
        l.index = 1;
        l.goodsId = mGoods;
        l.stockId = row;
        l.qty = qty;
        l.price = 3;
        l.amountFen = d.totalFen;
        l.batch = QStringLiteral("B1");
        l.salesperson = QStringLiteral("王药师");
        d.lines = {l};
        const TicketSaveResult r = SaveTicket(d, {QStringLiteral("现金"), d.totalFen, 0}, db());
        QVERIFY2(r.ok, qPrintable(r.message));
    }

    // The window with the query of kDay run (选择 ticked first when `all`).
    void query(Tfmlsdcx &w, bool all = false)
    {
        field<QDateEdit>(&w, "RzDateTimePicker1")->setDate(kDay);
        field<QDateEdit>(&w, "RzDateTimePicker2")->setDate(kDay);
        if (all) {
            w.selectBox()->show();
            field<QCheckBox>(&w, "RzCheckBox1")->setChecked(true);
        }
        field<QPushButton>(&w, "RzBitBtn2")->click();
    }

    // The shipped receipt where the program looks for it.
    bool shipReceiptTemplate()
    {
        QDir(mDb->baseDir()).mkpath(QStringLiteral("report"));
        return QFile::copy(QStringLiteral(PHARMA_SOURCE_DIR "/report/retail_receipt.html"),
                           AppPaths::fileInFolder(QStringLiteral("report"), QStringLiteral("retail_receipt.html")));
    }

    static QStringList column(DataSet *set, const char *field)
    {
        QStringList out;
        for (int r = 0; r < set->rowCount(); ++r)
            out << set->value(r, QString::fromLatin1(field)).toString().trimmed();
        return out;
    }

    static QString current(Tfmlsdcx &w)
    {
        const QModelIndex i = field<QTableView>(&w, "RzDBGrid1")->currentIndex();
        return i.isValid() ? w.tickets()->value(i.row(), QStringLiteral("F_proofNo")).toString() : QString();
    }

    // 打印, 零售退货, 更改收款方式 as enabled: "1" or "0" each.
    static QString buttons(Tfmlsdcx &w)
    {
        QString s;
        for (const char *name : {"RzBitBtn1", "RzBitBtn3", "RzButton1"})
            s += field<QPushButton>(&w, name)->isEnabled() ? u'1' : u'0';
        return s;
    }

    static void locate(Tfmlsdcx &w, const QString &text)
    {
        auto *edit = field<QLineEdit>(&w, "RzEdit1");
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        Session::current() = Session();
        Session::current().user = QStringLiteral("收银员");
        Session::current().retailReturnFlag = QStringLiteral("0");
        mDb = new TestDatabase;
        if (!mDb->ok())
            return;
        QVERIFY(addLocations(db()));
        const qint64 plain = addSupplier(db(), QStringLiteral("广州医药公司"));
        const qint64 flagged = addSupplier(db(), QStringLiteral("标记供应商"), 1);
        mGoods = addGoods(db(), QStringLiteral("板蓝根颗粒"), 3, 3);
        mRow = addStock(db(), mGoods, 50, QStringLiteral("前台"), QStringLiteral("2027-06-30"), plain, 1.2);
        mFlaggedRow = addStock(db(), mGoods, 50, QStringLiteral("前台"), QStringLiteral("2027-07-31"), flagged, 1.2);
        QVERIFY(addMember(db(), QStringLiteral("M001"), QStringLiteral("李会员"), 100));
        sell(QStringLiteral("LS0000001"), QStringLiteral("收银员"), mRow, 5, QStringLiteral("M001"));
        sell(QStringLiteral("LS0000002"), QStringLiteral("收银员"), mFlaggedRow, 2); // every line flagged
        sell(QStringLiteral("LS0000003"), QStringLiteral("别人"), mRow, 1);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
        Session::current() = Session();
    }

    // A ticket of flagged lines only is listed (with its lines) only when 选择 is shown and
    // ticked; the first ticket's lines show at once.
    void normalAndSelectedQueries_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("money");
        QTest::newRow("normal") << false << QStringList{"LS0000001", "LS0000003"} << QStringList{"15", "3"};
        QTest::newRow("选择") << true << QStringList{"LS0000001", "LS0000002", "LS0000003"}
                            << QStringList{"15", "6", "3"};
    }
    void normalAndSelectedQueries()
    {
        REQUIRE_DB(*mDb);
        QFETCH(bool, all);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, money);
        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        query(w, all);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(column(w.tickets(), "F_proofNo"), numbers);
        QCOMPARE(column(w.tickets(), "F_Money"), money);
        QCOMPARE(current(w), QStringLiteral("LS0000001"));
        QCOMPARE(column(w.lines(), "F_Qty"), QStringList{"5"});
        if (all) {
            w.tickets()->fetchAll();
            field<QTableView>(&w, "RzDBGrid1")->setCurrentIndex(w.tickets()->model()->index(1, 0));
            QCOMPARE(column(w.lines(), "F_Qty"), QStringList{"2"});
            QVERIFY(field<QCheckBox>(&w, "RzCheckBox1")->isHidden()); // a ticket click hides it again
        }
    }

    // A date typed whole over the selected text of 日期 or 至 is taken whole, whatever the box
    // held; typed into one selected part, it changes that part alone.
    void datesTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("selected"); // all, or the part selected
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("日期, a whole date") << "RzDateTimePicker1" << "all" << "2023-01-01" << QDate(2023, 1, 1);
        QTest::newRow("至, a whole date") << "RzDateTimePicker2" << "all" << "2026-12-31" << QDate(2026, 12, 31);
        QTest::newRow("slashes and short parts") << "RzDateTimePicker1" << "all" << "2023/1/5" << QDate(2023, 1, 5);
        QTest::newRow("digits alone") << "RzDateTimePicker2" << "all" << "20230228" << QDate(2023, 2, 28);
        QTest::newRow("the year selected") << "RzDateTimePicker1" << "year" << "2023-01-01" << QDate(2023, 1, 1);
        QTest::newRow("the month alone") << "RzDateTimePicker2" << "month" << "11" << QDate(2019, 11, 27);
        QTest::newRow("the day alone") << "RzDateTimePicker1" << "day" << "9" << QDate(2019, 3, 9);
    }
    void datesTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, selected);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        REQUIRE_DB(*mDb);
        Tfmlsdcx w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *picker = field<QDateEdit>(&w, qPrintable(box));
        picker->setDate(QDate(2019, 3, 27));
        picker->setFocus();
        if (selected == u"all")
            QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        else
            picker->setSelectedSection(selected == u"year"    ? QDateTimeEdit::YearSection
                                       : selected == u"month" ? QDateTimeEdit::MonthSection
                                                              : QDateTimeEdit::DaySection);
        QTest::keyClicks(picker, typed);
        QTest::keyClick(picker, Qt::Key_Tab);
        QCOMPARE(picker->date(), date);
    }

    // 查询 covers the range as typed.
    void typedRangeIsQueried()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const char *name : {"RzDateTimePicker1", "RzDateTimePicker2"}) {
            auto *picker = field<QDateEdit>(&w, name);
            picker->setDate(QDate(2019, 3, 27));
            picker->setFocus();
            QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(picker, kDay.toString(QStringLiteral("yyyy-MM-dd")));
        }
        field<QPushButton>(&w, "RzBitBtn2")->click();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(column(w.tickets(), "F_proofNo"), (QStringList{"LS0000001", "LS0000003"}));
    }

    // A range of many tickets is listed as the tickets are walked in number order, and the grid
    // reads them as it scrolls: the same rows and totals as a short range, and 定位 and the
    // reload after 更改收款方式 find a ticket beyond the rows read so far.
    void longRangeListsAndLocatesEveryTicket()
    {
        REQUIRE_DB(*mDb);
        // 50,000 ticket heads the day before, the first 300 with one line each (a flagged one in
        // ten), the rest without lines (never listed).
        QSqlQuery q(db());
        QVERIFY2(q.exec(QStringLiteral(
                     "INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_operator, f_paystyle, f_workname) "
                     "SELECT 'LT' || CAST(100000 + i AS VARCHAR(10)), '2026-11-30', '王药师', '收银员', '现金', '早班' "
                     "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                     "SELECT i FROM n) t")),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral(
                     "INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money) "
                     "SELECT 'LT' || CAST(100000 + i AS VARCHAR(10)), 1, %1, CASE WHEN i % 10 = 0 THEN %3 ELSE %2 END, "
                     "1, 3, i FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                     "SELECT i FROM n) t")
                             .arg(mGoods)
                             .arg(mRow)
                             .arg(mFlaggedRow)),
                 qPrintable(q.lastError().text()));
        QStringList numbers{"LS0000001", "LS0000003"}, money{"15", "3"};
        for (int i = 1; i <= 300; ++i) {
            if (i % 10 == 0)
                continue;
            numbers << QStringLiteral("LT%1").arg(100000 + i);
            money << QString::number(i);
        }

        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        field<QDateEdit>(&w, "RzDateTimePicker1")->setDate(kDay.addDays(-1));
        field<QDateEdit>(&w, "RzDateTimePicker2")->setDate(kDay);
        // Read as shown (PostgreSQL's driver hands over the whole result at once): the list
        // opens with its first rows. Counted as it opens: a 查询 after it in the same click
        // that takes a while lets the events through, and with them the rest of the tickets.
        int rowsAtOpen = -1;
        const QMetaObject::Connection counting = connect(w.tickets(), &DataSet::opened, this, [&] {
            if (rowsAtOpen < 0)
                rowsAtOpen = w.tickets()->rowCount();
        });
        field<QPushButton>(&w, "RzBitBtn2")->click();
        disconnect(counting);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QVERIFY(rowsAtOpen > 0);
        QVERIFY(TestDatabase::isPostgres() || rowsAtOpen < int(numbers.size()));
        locate(w, QStringLiteral("LT100299"));
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(current(w), QStringLiteral("LT100299"));
        w.tickets()->fetchAll();
        QCOMPARE(column(w.tickets(), "F_proofNo"), numbers);
        QCOMPARE(column(w.tickets(), "F_Money"), money);

        // The reload after a payment-style change stays on the ticket, read as shown again.
        locate(w, QStringLiteral("LT100298"));
        Modal::ScopedHook hook([&](QDialog *d) {
            field<QPushButton>(d, "RzBitBtn1")->click();
            return d->result();
        });
        field<QPushButton>(&w, "RzButton1")->click();
        QCOMPARE(current(w), QStringLiteral("LT100298"));
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
    }

    void endBeforeStartIsRefused()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        field<QDateEdit>(&w, "RzDateTimePicker1")->setDate(kDay);
        field<QDateEdit>(&w, "RzDateTimePicker2")->setDate(kDay.addDays(-1));
        field<QPushButton>(&w, "RzBitBtn2")->click();
        QCOMPARE(prompts.texts(), QStringList{"查询起始日期错误，请重新输入 "});
        QVERIFY(!w.tickets()->isOpen());
        QCOMPARE(buttons(w), QStringLiteral("000"));
    }

    // Lines and buttons follow the current ticket however it is reached: navigator, a sort,
    // 定位; 更改收款方式 only on the user's own tickets, "admin" included.
    void buttonsFollowTheCurrentTicket()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        QCOMPARE(buttons(w), QStringLiteral("000"));
        query(w);
        QCOMPARE(buttons(w), QStringLiteral("111"));

        field<QToolButton>(&w, "RzDBNavigatorNext")->click();
        QCOMPARE(current(w), QStringLiteral("LS0000003"));
        QCOMPARE(buttons(w), QStringLiteral("110"));
        QCOMPARE(column(w.lines(), "F_Qty"), QStringList{"1"});

        // Descending by number: the same ticket now heads the list.
        auto *header = field<QTableView>(&w, "RzDBGrid1")->horizontalHeader();
        emit header->sectionClicked(0);
        emit header->sectionClicked(0);
        QCOMPARE(column(w.tickets(), "F_proofNo"), (QStringList{"LS0000003", "LS0000001"}));
        QCOMPARE(current(w), QStringLiteral("LS0000003"));
        QCOMPARE(buttons(w), QStringLiteral("110"));
        field<QToolButton>(&w, "RzDBNavigatorLast")->click();
        QCOMPARE(current(w), QStringLiteral("LS0000001"));
        QCOMPARE(buttons(w), QStringLiteral("111"));

        locate(w, QStringLiteral("ls0000003"));
        QCOMPARE(current(w), QStringLiteral("LS0000003"));
        QCOMPARE(buttons(w), QStringLiteral("110"));
        QCOMPARE(column(w.lines(), "F_Qty"), QStringList{"1"});
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));

        Session::current().user = QStringLiteral("admin");
        query(w);
        field<QToolButton>(&w, "RzDBNavigatorLast")->click();
        QCOMPARE(buttons(w), QStringLiteral("110"));
    }

    void locateMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");
        QTest::newRow("empty") << "  " << "请输入查询单据编号" << "  ";
        QTest::newRow("none") << "LS9" << "没有符合条件的单据" << "LS9";
        QTest::newRow("like characters") << "%" << "没有符合条件的单据" << "%";
        QTest::newRow("several") << "LS" << "请输入精确单据编号" << "";
    }
    void locateMessages()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, left);
        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        query(w);
        locate(w, text);
        QCOMPARE(prompts.texts(), QStringList{message});
        QCOMPARE(field<QLineEdit>(&w, "RzEdit1")->text(), left);
        QCOMPARE(current(w), QStringLiteral("LS0000001"));
    }

    // 定位 searches the tickets beside the program (three years hold most of a million): the
    // window's own connection never runs the search, and a search held up on the server (here
    // by another session's lock) leaves the program running behind the progress, where 取消
    // stops it and leaves the window as it was, without a box.
    void locateRunsBesideTheProgram()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        query(w);
        field<QToolButton>(&w, "RzDBNavigatorNext")->click();
        const PlanRecording rec = recordPlans(db(), [&] { locate(w, QStringLiteral("ls0000001")); });
        if (!rec.ok && TestDatabase::isPostgres() && qEnvironmentVariableIsEmpty("CI"))
            QSKIP(qPrintable(QStringLiteral("no statements recorded: ") + rec.error));
        QVERIFY2(rec.ok, qPrintable(rec.error));
        QCOMPARE(current(w), QStringLiteral("LS0000001"));
        for (const PlannedStatement &st : rec.statements)
            QVERIFY2(!st.sql.contains(QStringLiteral("LIKE"), Qt::CaseInsensitive), qPrintable(st.sql));
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        if (!TestDatabase::isPostgres())
            return;

        const QString holder = QStringLiteral("lock-holder");
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(db(), holder);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN")));
            QVERIFY(lock.exec(QStringLiteral("LOCK TABLE lsproofs IN ACCESS EXCLUSIVE MODE")));
        }
        const auto release = qScopeGuard([&] {
            {
                QSqlDatabase other = QSqlDatabase::database(holder, false);
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
                other.close();
            }
            QSqlDatabase::removeDatabase(holder);
            QSqlQuery(db()).exec(QStringLiteral("RESET lock_timeout"));
        });
        // A search on the window's connection would wait as long, and with the program stood
        // still: there it gives up after a while rather than never.
        QVERIFY(QSqlQuery(db()).exec(QStringLiteral("SET lock_timeout = '3s'")));
        ProgressCancel cancel(QStringLiteral("正在查询"));
        cancel.start();
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        locate(w, QStringLiteral("LS0000003"));
        watch.stop();
        QVERIFY(cancel.pressed);
        // A turn every 250 ms on average, the time the thread waited for a core of a loaded
        // machine left out.
        QVERIFY2(watch.turns() >= watch.notQueuedMs() / 250,
                 qPrintable(QStringLiteral("%1 turns in %2 ms (%3 ms not waiting for a core)")
                                .arg(watch.turns())
                                .arg(t.elapsed())
                                .arg(watch.notQueuedMs())));
        QCOMPARE(current(w), QStringLiteral("LS0000001"));
        QCOMPARE(field<QLineEdit>(&w, "RzEdit1")->text(), QStringLiteral("LS0000003"));
        QCOMPARE(prompts.texts(), QStringList());
    }

    // The dialog never offers the current style; the change is the cashier's own and the list
    // shows it afterwards on the same ticket. Another cashier's ticket is never changed.
    void changesThePaymentStyle()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        query(w);
        QStringList offered;
        QString shownStyle;
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *styles = field<QComboBox>(d, "RzComboBox1");
            for (int i = 0; i < styles->count(); ++i)
                offered << styles->itemText(i);
            shownStyle = field<QLabel>(d, "RzStatusPane3")->text();
            styles->setCurrentIndex(styles->findText(QStringLiteral("微信")));
            field<QPushButton>(d, "RzBitBtn1")->click();
            return d->result();
        });
        field<QPushButton>(&w, "RzButton1")->click();
        QCOMPARE(shownStyle, QStringLiteral("现金"));
        QCOMPARE(offered, (QStringList{"银行卡", "微信", "支付宝", "医保卡"}));
        QCOMPARE(current(w), QStringLiteral("LS0000001"));
        QCOMPARE(column(w.tickets(), "F_PayStyle"), (QStringList{"微信", "现金"}));
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));

        QVERIFY(!RetailTicketQuery::changePayStyle(QStringLiteral("LS0000003"), QStringLiteral("微信"),
                                                   QStringLiteral("收银员"), db()));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT count(*) FROM lsproofs WHERE f_paystyle = '现金' "
                                             "AND F_proofno = 'LS0000003'")),
                 1.0);
    }

    // The reprint carries "补", and the print mark when a line comes from a flagged supplier.
    void reprintsWithTheMarks_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("no");
        QTest::addColumn<bool>("marked");
        QTest::newRow("plain") << 0 << "LS0000001" << false;
        QTest::newRow("flagged lines") << 1 << "LS0000002" << true;
    }
    void reprintsWithTheMarks()
    {
        REQUIRE_DB(*mDb);
        QFETCH(int, row);
        QFETCH(QString, no);
        QFETCH(bool, marked);
        ScriptedPrompt prompts;
        QVERIFY(shipReceiptTemplate());
        Tfmlsdcx w;
        w.show();
        query(w, true);
        field<QTableView>(&w, "RzDBGrid1")->setCurrentIndex(w.tickets()->model()->index(row, 0));
        Modal::ScopedHook hook([](QDialog *d) {
            d->show();
            d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click(); // 打印机: a PDF here
            return int(QDialog::Accepted);
        });
        field<QPushButton>(&w, "RzBitBtn1")->click();
        const QStringList pdfs = QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")});
        QCOMPARE(pdfs.size(), 1);
        const QString text = PdfText::simplified(AppPaths::folder(QStringLiteral("print")) + u'/' + pdfs.first());
        QVERIFY2(text.contains(QStringLiteral("单号：") + no), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("（补）")), qPrintable(text));
        QCOMPARE(text.contains(no + QStringLiteral(" *")), marked);
    }

    // The receipt's preview is captioned with what the receipt opens with: the shop's name, or
    // 本公司 for a shop that has not given one yet.
    void receiptPreviewIsCaptionedByItsHeading_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("caption");
        QTest::newRow("named shop") << "康民大药房" << "打印预览 - 康民大药房";
        QTest::newRow("no name yet") << "" << "打印预览 - 本公司";
    }
    void receiptPreviewIsCaptionedByItsHeading()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, shop);
        QFETCH(QString, caption);
        if (!shop.isEmpty())
            QVERIFY(runStatement(db(), QStringLiteral("INSERT INTO Organize (F_Name) VALUES (?)"), {shop}));
        ScriptedPrompt prompts;
        QVERIFY(shipReceiptTemplate());
        Tfmlsdcx w;
        w.show();
        query(w, true);
        QString title, html;
        Modal::ScopedHook hook([&](QDialog *d) {
            if (d->objectName() == u"fmdy") {
                d->show();
                d->findChild<QRadioButton *>(QStringLiteral("RzRadioGroup1Item1"))->setChecked(true); // 屏幕
                d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
            } else {
                title = d->windowTitle();
                html = d->property("reportHtml").toString();
            }
            return int(QDialog::Accepted);
        });
        field<QPushButton>(&w, "RzBitBtn1")->click();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(title, caption);
        QVERIFY(html.contains(QStringLiteral("单号：LS0000001")));
    }

    // 零售退货 only for users whose return flag is "0"; a missing flag is not "0".
    void returnFollowsTheUsersFlag_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("0") << " 0 " << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("NULL") << QString() << false;
    }
    void returnFollowsTheUsersFlag()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, flag);
        QFETCH(bool, enabled);
        Session::current().retailReturnFlag = flag;
        Tfmlsdcx w;
        w.show();
        query(w);
        QCOMPARE(field<QPushButton>(&w, "RzBitBtn3")->isEnabled(), enabled);
    }

    // The return window from the query: the sold ticket's panes and lines, only column 11 takes
    // keys, the checks on Enter and on a bad number, and the save of what was entered.
    void returnsGoodsThroughTheWindow()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmlsdcx w;
        w.show();
        query(w);
        bool drove = false;
        Modal::ScopedHook hook([&](QDialog *d) {
            if (d->objectName() != QStringLiteral("fmlsth"))
                return int(QDialog::Rejected); // the return receipt's print module
            drove = true;
            d->show();
            auto *ret = static_cast<Tfmlsth *>(d);
            DocumentLines *lines = ret->lines();
            auto *grid = field<LineGrid>(d, "RzStringGrid1");
            auto *label = field<QLabel>(d, "RzLabel12");
            [&] {
                QCOMPARE(field<QLabel>(d, "RzStatusPane6")->text(), QStringLiteral("LS0000001"));
                QCOMPARE(field<QLabel>(d, "RzStatusPane2")->text(), QStringLiteral("M001"));
                QCOMPARE(field<QLabel>(d, "RzStatusPane4")->text(), QStringLiteral("早班"));
                QVERIFY(!ret->returnNo().isEmpty());
                QCOMPARE(field<QLabel>(d, "RzLabel3")->text(), ret->returnNo());
                QCOMPARE(lines->text(1, 2), QStringLiteral("板蓝根颗粒"));
                QCOMPARE(lines->text(1, 6), QStringLiteral("前台"));
                QCOMPARE(lines->text(1, 8), QStringLiteral("5"));
                QCOMPARE(lines->text(1, 11), QStringLiteral("0"));
                QCOMPARE(grid->row(), 1);
                QCOMPARE(grid->col(), 11);

                // Column 11 takes digits and one "."; letters are dropped.
                QTest::keyClicks(grid, "9a");
                QCOMPARE(lines->text(1, 11), QStringLiteral("9"));
                QTest::keyClick(grid, Qt::Key_Return);
                QCOMPARE(prompts.texts(), QStringList{"退货数量不能大于销售数量"});
                QCOMPARE(grid->row(), 1);
                QCOMPARE(grid->col(), 11);
                QCOMPARE(lines->text(1, 11), QStringLiteral("9"));

                // A lone "." is no number: reset to 1, and its amount follows.
                prompts.clear();
                QTest::keyClick(grid, Qt::Key_Period);
                QCOMPARE(prompts.texts(), QStringList{"输入格式错误"});
                QCOMPARE(lines->text(1, 11), QStringLiteral("1"));
                QCOMPARE(lines->text(1, 12), QStringLiteral("3"));
                QTest::keyClick(grid, Qt::Key_Backspace);
                QCOMPARE(lines->text(1, 12), QStringLiteral("0"));
                QCOMPARE(label->text(), QStringLiteral("0"));
                QTest::keyClicks(grid, "2.5.");
                QCOMPARE(lines->text(1, 11), QStringLiteral("2.5"));
                QCOMPARE(lines->text(1, 12), QStringLiteral("7.5"));
                QCOMPARE(label->text(), QStringLiteral("7.5"));
                QTest::keyClick(grid, Qt::Key_Return);
                QCOMPARE(grid->row(), 2);
                QCOMPARE(grid->col(), 11);

                // Other columns take no keys.
                grid->setCell(1, 2);
                QTest::keyClicks(grid, "7");
                QCOMPARE(lines->text(1, 2), QStringLiteral("板蓝根颗粒"));

                prompts.clear();
                field<QPushButton>(d, "RzBitBtn1")->click();
                QCOMPARE(prompts.texts(), QStringList{"确认保存退货单吗?"});
                QVERIFY(ret->saved());
            }();
            return d->result();
        });
        field<QPushButton>(&w, "RzBitBtn3")->click();
        QVERIFY(drove);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT F_thqty FROM lsproofm WHERE f_proofno = 'LS0000001'")), 2.5);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT F_money FROM lsproofs WHERE F_saleproofno = 'LS0000001'")), -7.5);
        QCOMPARE(stockDrift(db()), 0.0);
    }

    // A save refused by the database keeps nothing and leaves the window open with 保存 enabled:
    // another till took the units back meanwhile, or a step failed.
    void refusedReturnKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("returned meanwhile") << "UPDATE lsproofm SET F_thqty = 4 WHERE f_proofno = 'LS0000001'"
                                            << "1行退货数量大于销售数量";
        QTest::newRow("step fails") << "DELETE FROM sysid WHERE f_proofname = 'Retail'" << "警告：数据保存保存失败！！";
    }
    void refusedReturnKeepsTheWindow()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        ScriptedPrompt prompts;
        Tfmlsth ret(SoldTicketHead{QStringLiteral("LS0000001"), QString(), QStringLiteral("M001"), QString(), QString(),
                                   QString()});
        ret.show();
        auto *grid = field<LineGrid>(&ret, "RzStringGrid1");
        QTest::keyClicks(grid, "2");
        exec(meanwhile);
        Modal::ScopedHook hook([](QDialog *) { return int(QDialog::Rejected); });
        field<QPushButton>(&ret, "RzBitBtn1")->click();
        QCOMPARE(prompts.lastText(), message);
        QVERIFY(!ret.saved());
        QVERIFY(ret.isVisible());
        QVERIFY(field<QPushButton>(&ret, "RzBitBtn1")->isEnabled());
        QCOMPARE(scalar(db(), QStringLiteral("SELECT count(*) FROM lsproofs WHERE F_saleproofno = 'LS0000001'")), 0.0);
        QCOMPARE(goodsQty(mGoods), 92.0);
    }
};

#include "plsdcx_test.moc"
PHARMA_TEST(TicketQueryTest, BothEngines)
