/*
 * Drives the checkout dialog Tfmlssk through its widgets against a test database, then checks the
 * rows it writes and the receipt printed from a saved ticket. Each test builds a sale with draft()
 * on the goods, stock rows, member and staff that init() creates, and cleanup() drops the database
 * again. ScriptedPrompt records the messages the dialog would show, so a test can compare them or
 * see that none came. The receipt test saves with SaveTicket directly and prints through a Modal
 * hook that presses the print dialog's button, then reads the text back from the PDF.
 */
#include "pdftext.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/pdy.h"
#include "platform/core/apppaths.h"
#include "platform/core/money.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/sound.h"
#include "retail/plssk.h"
#include "retail/core/receiptdata.h"
#include "retail/receipt.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

using namespace shop;

class PaymentTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    // mRow and mMarkedRow are two stock rows of the same goods; only mMarkedRow comes from the
    // supplier added with the extra argument 1, and the receipt test checks that only a line from
    // that row brings the mark after the ticket number.
    qint64 mGoods = 0, mRow = 0, mMarkedRow = 0, mSupplier = 0, mMarkedSupplier = 0;

    QSqlDatabase db() { return mDb->db(); }
    // Returns the first value of the query as a double, so counts are compared as 0.0 and amounts
    // as 31.6.
    double q(const QString &sql) { return scalar(db(), sql); }

    // Builds the sale the dialog is opened with: one line of qty × 15.8. With the default qty 2
    // the total is 2 × 15.8 = 31.60, which the dialog shows as 31.6 and which every amount test is
    // measured against; a row of 0 means mRow.
    TicketDraft draft(double qty = 2, qint64 row = 0, const QString &card = QString())
    {
        TicketDraft d;
        d.proofNo = QStringLiteral("LS0000021");
        d.date = QStringLiteral("2026-12-12");
        d.staff = QStringLiteral("王药师");
        d.totalFen = Money::lineFen(qty, 15.8);
        d.perDoseFen = d.totalFen;
        d.operatorName = QStringLiteral("收银员");
        d.minusStoresFlag = QStringLiteral("0");
        d.cardNo = card;
        TicketDraftLine l;
        l.index = 1;
        l.goodsId = mGoods;
        // A line always names one stock row, so a test can sell from the marked row or ask for
        // more than a row holds.
        l.stockId = row ? row : mRow;
        l.qty = qty;
        l.price = 15.8;
        l.amountFen = Money::lineFen(qty, 15.8);
        l.salesperson = d.staff;
        d.lines << l;
        return d;
    }

    // The dialog's widgets are found by object name, so these helpers return null if a name is
    // changed.
    static QLineEdit *edit(QDialog &d, const char *name) { return d.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    static QPushButton *button(QDialog &d, const char *name)
    {
        return d.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

private Q_SLOTS:
    // Without a usable database init stops here, and each test's REQUIRE_DB keeps it from running
    // on the half-built fixture.
    void init()
    {
        mDb = new TestDatabase;
        if (!mDb->ok())
            return;
        QVERIFY(addLocations(db()));
        mSupplier = addSupplier(db(), QStringLiteral("广州医药公司"));
        mMarkedSupplier = addSupplier(db(), QStringLiteral("日用品公司"), 1);
        mGoods = addGoods(db(), QStringLiteral("板蓝根颗粒"), 15.8, 15);
        mRow = addStock(db(), mGoods, 10, QStringLiteral("前台"), QStringLiteral("2027-01-31"), mSupplier);
        // Both stock rows hold 10, so a quantity of 11 is more than either one holds.
        mMarkedRow = addStock(db(), mGoods, 10, QStringLiteral("前台"), QStringLiteral("2027-02-28"), mMarkedSupplier);
        QVERIFY(addMember(db(), QStringLiteral("M001"), QStringLiteral("李会员"), 100));
        QVERIFY(addStaff(db(), QStringLiteral("0101"), QStringLiteral("王药师")));
    }
    void cleanup()
    {
        // Objects queued with deleteLater by the dialog are destroyed here, before the database
        // they may still use is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete mDb;
        mDb = nullptr;
    }

    // The typed amount may differ from the 31.6 total by at most 0.10: 31.7 gives 0.10 and passes,
    // 31.8 (+0.20) and 31.49 (-0.11) are refused; an empty field takes the total, so the
    // difference is 0.00.
    void amountWithinTenFenOfTheTotal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("difference");
        QTest::newRow("empty takes the total") << QString() << true << QStringLiteral("0.00");
        QTest::newRow("+0.05") << QStringLiteral("31.65") << true << QStringLiteral("0.05");
        QTest::newRow("-0.05") << QStringLiteral("31.55") << true << QStringLiteral("-0.05");
        QTest::newRow("+0.10") << QStringLiteral("31.7") << true << QStringLiteral("0.10");
        QTest::newRow("+0.20") << QStringLiteral("31.8") << false << QString();
        QTest::newRow("-0.11") << QStringLiteral("31.49") << false << QString();
    }
    void amountWithinTenFenOfTheTotal()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, difference);
        ScriptedPrompt prompts;
        // The second argument is false everywhere except the speech test, where it is true.
        Tfmlssk pay(draft(), false);
        pay.show();
        auto *styles = pay.findChild<QComboBox *>(QStringLiteral("ComboBox3"));
        QCOMPARE(styles->currentText(), QStringLiteral("现金"));
        // The dialog opens with focus on the payment style, so Enter there is the first step a
        // cashier takes.
        QCOMPARE(pay.focusWidget(), styles);
        enter(styles); // copies the total
        QCOMPARE(edit(pay, "RzEdit4")->text(), QStringLiteral("31.6"));
        edit(pay, "RzEdit4")->clear();
        QTest::keyClicks(edit(pay, "RzEdit4"), typed);
        enter(edit(pay, "RzEdit4"));
        // The confirm button is enabled only for an accepted amount; on a refusal focus goes back
        // to the amount for another try.
        QCOMPARE(button(pay, "RzBitBtn1")->isEnabled(), accepted);
        if (accepted) {
            QVERIFY(prompts.shown.isEmpty());
            QCOMPARE(edit(pay, "RzEdit5")->text(), difference);
            QCOMPARE(pay.focusWidget(), button(pay, "RzBitBtn1"));
        } else {
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("收款错误，收款金额超出范围")});
            QCOMPARE(pay.focusWidget(), edit(pay, "RzEdit4"));
        }
    }

    // The total is prefilled; the cashier types what was handed over, and that must not be
    // appended to the total ("31.6" + "50" read as 31.650).
    void firstKeyReplacesThePrefilledTotal_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Enter in 收款方式") << 0;
        QTest::newRow("Tab from 收款方式") << 1;
        QTest::newRow("mouse click") << 2;
    }
    // Each of the three ways into the amount must leave all of its text selected; QTRY waits
    // because the selection may be made by a queued event after the key or click.
    void firstKeyReplacesThePrefilledTotal()
    {
        REQUIRE_DB(*mDb);
        QFETCH(int, way);
        Tfmlssk pay(draft(), false);
        pay.show();
        QVERIFY(QTest::qWaitForWindowActive(&pay));
        auto *styles = pay.findChild<QComboBox *>(QStringLiteral("ComboBox3"));
        QLineEdit *amount = edit(pay, "RzEdit4");
        if (way == 0) {
            enter(styles);
        } else if (way == 1) {
            QTest::keyClick(styles, Qt::Key_Tab);
        } else {
            styles->setFocus();
            // The text is set by hand here, since the click does not copy the total the way Enter
            // or Tab from the payment style do.
            amount->setText(QStringLiteral("31.6"));
            QTest::mouseClick(amount, Qt::LeftButton, {}, amount->rect().center());
        }
        QTRY_COMPARE(amount->selectedText(), QStringLiteral("31.6"));
        QTest::keyClicks(amount, QStringLiteral("31.65"));
        QCOMPARE(amount->text(), QStringLiteral("31.65"));
    }

    void amountTakesOnlyNumbers()
    {
        REQUIRE_DB(*mDb);
        Tfmlssk pay(draft(), false);
        pay.show();
        // Letters and a second point are dropped as typed, and the minus is kept, so "3a1.6.5-"
        // ends as "31.65-"; the full-width digit sent as a key is dropped too.
        QTest::keyClicks(edit(pay, "RzEdit4"), QStringLiteral("3a1.6.5-"));
        QTest::sendKeyEvent(QTest::Click, edit(pay, "RzEdit4"), Qt::Key_unknown, QStringLiteral("１"), Qt::NoModifier);
        QCOMPARE(edit(pay, "RzEdit4")->text(), QStringLiteral("31.65-"));
    }

    // A text that is no number (full-width digits from an input method) is told as such, and
    // the cashier is back in the amount to type it again.
    void anAmountThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("full-width digits") << QStringLiteral("１２");
        QTest::newRow("a minus alone") << QStringLiteral("-");
        QTest::newRow("a point alone") << QStringLiteral(".");
    }
    // The text is set directly, bypassing the key filter, so the check on Enter is what refuses
    // these texts; the refused text is left selected so the next keys replace it.
    void anAmountThatIsNoNumber()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, typed);
        ScriptedPrompt prompts;
        Tfmlssk pay(draft(), false);
        pay.show();
        edit(pay, "RzEdit4")->setText(typed);
        enter(edit(pay, "RzEdit4"));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("输入格式错误")});
        QVERIFY(!button(pay, "RzBitBtn1")->isEnabled());
        QCOMPARE(pay.focusWidget(), edit(pay, "RzEdit4"));
        QCOMPARE(edit(pay, "RzEdit4")->selectedText(), typed);
    }

    // Keyboard only, with the real message box: a wrong amount is refused, the box is answered
    // with Enter, and what the cashier types next replaces the wrong amount; the sale saves.
    void aWrongAmountIsCorrectedByTyping()
    {
        REQUIRE_DB(*mDb);
        Tfmlssk pay(draft(), false);
        pay.show();
        QVERIFY(QTest::qWaitForWindowActive(&pay));
        // Both helpers send keys to whatever has focus, as a keyboard-only cashier would.
        const auto typed = [](const QString &keys) { QTest::keyClicks(QApplication::focusWidget(), keys); };
        const auto enterKey = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
        enterKey(); // 收款方式: the total goes into 收款金额, selected
        typed(QStringLiteral("100"));
        QString boxText;
        // The zero-time timer is queued before Enter and fires inside the message box's own event
        // loop, where it reads the text and closes the box with Enter; set after the Enter, it
        // would not run until the box was closed.
        QTimer::singleShot(0, &pay, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxText = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        enterKey();
        QCOMPARE(boxText, QStringLiteral("收款错误，收款金额超出范围"));
        QTRY_COMPARE(QApplication::focusWidget(), edit(pay, "RzEdit4"));
        QTRY_COMPARE(edit(pay, "RzEdit4")->selectedText(), QStringLiteral("100"));
        typed(QStringLiteral("31.6"));
        QCOMPARE(edit(pay, "RzEdit4")->text(), QStringLiteral("31.6"));
        enterKey();
        QCOMPARE(QApplication::focusWidget(), button(pay, "RzBitBtn1"));
        enterKey();
        QVERIFY(pay.saved());
        // The refused 100 leaves no trace: the stored amount is the 31.6 typed after it.
        QCOMPARE(q(QStringLiteral("SELECT F_gathermoney FROM lsproofs")), 31.6);
    }

    void confirmingSavesAndCloses()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        // The draft carries card M001, whose balance of 100 rises by the 31.6 sold to 131.6.
        Tfmlssk pay(draft(2, 0, QStringLiteral("M001")), false);
        pay.show();
        edit(pay, "RzEdit4")->setText(QStringLiteral("31.65"));
        enter(edit(pay, "RzEdit4"));
        button(pay, "RzBitBtn1")->click();
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(pay.saved());
        QCOMPARE(pay.savedNo(), QStringLiteral("LS0000021"));
        QCOMPARE(pay.result(), int(QDialog::Accepted));
        QCOMPARE(q(QStringLiteral("SELECT F_gathermoney FROM lsproofs")), 31.65);
        // The change stored is the received 31.65 minus the 31.6 total.
        QCOMPARE(q(QStringLiteral("SELECT F_backmoney FROM lsproofs")), 0.05);
        QCOMPARE(q(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = 'M001'")), 131.6);
    }

    // An amount typed beyond the fen is taken at its fen, and the field shows that figure, the
    // one stored and printed, whether the cashier pressed Enter or went straight to 确定.
    void anAmountBeyondTheFenShowsWhatIsStored_data()
    {
        QTest::addColumn<bool>("withEnter");
        QTest::newRow("Enter") << true;
        QTest::newRow("确定 only") << false;
    }
    // 31.555 is taken as 31.56, and the difference against 31.6 is -0.04; the field must show
    // 31.56 whichever way the amount is confirmed, so the shown, stored and printed figures agree.
    void anAmountBeyondTheFenShowsWhatIsStored()
    {
        REQUIRE_DB(*mDb);
        QFETCH(bool, withEnter);
        ScriptedPrompt prompts;
        Tfmlssk pay(draft(), false);
        pay.show();
        edit(pay, "RzEdit4")->setText(QStringLiteral("31.555"));
        QString shown;
        if (withEnter) {
            enter(edit(pay, "RzEdit4"));
            shown = edit(pay, "RzEdit4")->text();
            QCOMPARE(edit(pay, "RzEdit5")->text(), QStringLiteral("-0.04"));
        }
        button(pay, "RzBitBtn1")->click();
        // Without Enter the field is only rewritten during the click on 确定, so it is read after
        // the click.
        if (!withEnter)
            shown = edit(pay, "RzEdit4")->text();
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(pay.saved());
        QCOMPARE(shown, QStringLiteral("31.56"));
        QCOMPARE(q(QStringLiteral("SELECT F_gathermoney FROM lsproofs")), 31.56);
        QCOMPARE(q(QStringLiteral("SELECT F_backmoney FROM lsproofs")), -0.04);
    }

    void anAmountTypedWithoutEnterIsCheckedToo()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmlssk pay(draft(), false);
        pay.show();
        edit(pay, "RzEdit4")->setText(QStringLiteral("100"));
        // Clicking 确定 runs the same range check as Enter: nothing is saved and the dialog stays
        // open.
        button(pay, "RzBitBtn1")->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("收款错误，收款金额超出范围")});
        QVERIFY(!pay.saved());
        QVERIFY(pay.isVisible());
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofs")), 0.0);
    }

    void cancelCloseAndFailureSaveNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("cancel") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("failed save") << 2;
    }
    void cancelCloseAndFailureSaveNothing()
    {
        REQUIRE_DB(*mDb);
        QFETCH(int, how);
        ScriptedPrompt prompts;
        // With 11 ordered the save fails on stock, and the message names the goods and the missing
        // quantity, 11 − 10 = 1.
        Tfmlssk pay(draft(how == 2 ? 11 : 2), false); // 11 is more than the stock row holds
        pay.show();
        // Enter in the payment style and then in the amount takes the total, so only the way of
        // leaving differs between the rows.
        enter(pay.findChild<QComboBox *>(QStringLiteral("ComboBox3")));
        enter(edit(pay, "RzEdit4"));
        if (how == 0)
            button(pay, "RzBitBtn2")->click();
        else if (how == 1)
            pay.close();
        else
            button(pay, "RzBitBtn1")->click();
        QVERIFY(!pay.saved());
        // A failed save hides the dialog just as cancel and the close box do.
        QVERIFY(!pay.isVisible());
        QCOMPARE(prompts.texts(), how == 2 ? QStringList{QStringLiteral("警告：数据保存保存失败！！可能由商品编号或数量错误引起\n"
                                                                        "板蓝根颗粒（编号 1）库存不足，还差 1")}
                                           : QStringList());
        for (const char *table : {"lsproofs", "lsproofm"})
            QCOMPARE(q(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))), 0.0);
        // The stock row still holds 10: a failed save takes nothing from stock.
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = %1").arg(mRow)), 10.0);
    }

    void speaksTheAmountReceivedThenTheDifference()
    {
        REQUIRE_DB(*mDb);
        // One empty .wav per character is created in MEDIA so that each spoken character resolves
        // to a file whose base name the test can read back.
        QDir(mDb->baseDir()).mkpath(QStringLiteral("MEDIA"));
        for (const QChar c : QStringLiteral("叁拾壹元伍角分负")) {
            QFile f(AppPaths::fileInFolder(QStringLiteral("MEDIA"), QString(c) + QStringLiteral(".wav")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        RecordingSoundPlayer sound;
        Tfmlssk pay(draft(), true);
        pay.show();
        // 31.55 is spoken as the amount received and then the difference from 31.6, -0.05, as the
        // minus sign and 5 fen.
        edit(pay, "RzEdit4")->setText(QStringLiteral("31.55"));
        enter(edit(pay, "RzEdit4"));
        QStringList chars;
        for (const QString &p : sound.played)
            chars << (p == u"<default>" ? p : QFileInfo(p).completeBaseName());
        QCOMPARE(chars.join(QString()), QStringLiteral("叁拾壹元伍角伍分负伍分"));
    }

    void receiptCarriesLinesBalanceAndTheMarkOnlyWhenDue_data()
    {
        QTest::addColumn<bool>("markedSupplier");
        QTest::addColumn<QString>("company"); // the stored name; empty: none stored
        QTest::newRow("plain") << false << "康宁大药房";
        // A database filled by an import has no company row: the receipt still names a shop.
        QTest::newRow("marked line, no company stored") << true << "";
    }
    void receiptCarriesLinesBalanceAndTheMarkOnlyWhenDue()
    {
        REQUIRE_DB(*mDb);
        QFETCH(bool, markedSupplier);
        QFETCH(QString, company);
        // Only the "plain" row stores a company name; the other leaves the table empty, and the
        // receipt must then start with 本公司.
        if (!company.isEmpty()) {
            QSqlQuery organize(db());
            organize.prepare(QStringLiteral("INSERT INTO Organize (F_Name) VALUES (?)"));
            organize.addBindValue(company);
            QVERIFY(organize.exec());
        }
        ScriptedPrompt prompts;
        QDir(mDb->baseDir()).mkpath(QStringLiteral("report"));
        // The receipt template is copied into the test's report folder, where printing reads it.
        QVERIFY(QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../report/retail_receipt.html"),
                            AppPaths::fileInFolder(QStringLiteral("report"), QStringLiteral("retail_receipt.html"))));
        // 3160 equals the 31.60 total of the default draft in fen.
        const TicketSaveResult r = SaveTicket(draft(2, markedSupplier ? mMarkedRow : mRow, QStringLiteral("M001")),
                                              {QStringLiteral("现金"), 3160, 0}, db());
        QVERIFY2(r.ok, qPrintable(r.message));
        // Two staff rows with the salesperson's name must not print the line twice.
        QVERIFY(addStaff(db(), QStringLiteral("0102"), QStringLiteral("王药师")));
        // While the hook lives, each modal dialog is handed to this lambda instead of being run;
        // it presses the print button and its return value stands for the dialog's result.
        Modal::ScopedHook hook([](QDialog *d) {
            d->show();
            d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click(); // 打印机: a PDF here
            return int(QDialog::Accepted);
        });
        PrintRetailReceipt(nullptr, r.proofNo);
        const QStringList pdfs = QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")});
        QCOMPARE(pdfs.size(), 1);
        const QString text = PdfText::simplified(AppPaths::folder(QStringLiteral("print")) + u'/' + pdfs.first());
        QVERIFY2(text.startsWith(company.isEmpty() ? QStringLiteral("本公司") : company), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("单号：LS0000021")), qPrintable(text));
        // The goods name appears once even though two staff rows now carry the salesperson's name.
        QCOMPARE(text.count(QStringLiteral("板蓝根颗粒")), 1);
        QVERIFY2(text.contains(QStringLiteral("营业员：王药师")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("积分：131.6")), qPrintable(text));
        // The mark after the ticket number is printed only for a line from the marked supplier's
        // stock row.
        QCOMPARE(text.contains(QStringLiteral("LS0000021 *")), markedSupplier);
        QVERIFY2(!text.contains(QStringLiteral("退货")), qPrintable(text));

        // A return ticket (one that names the ticket it returns) says so under the shop's name.
        QSqlQuery mark(db());
        // Naming a ticket in F_saleproofno makes this ticket a return, so the reprint must say so
        // and name that ticket.
        QVERIFY(mark.exec(QStringLiteral("UPDATE lsproofs SET F_saleproofno = 'LS0000009' WHERE F_proofno = '%1'")
                              .arg(r.proofNo)));
        // The first PDF is removed so the reprint is the only file the next listing finds.
        QVERIFY(QFile::remove(AppPaths::folder(QStringLiteral("print")) + u'/' + pdfs.first()));
        PrintRetailReceipt(nullptr, r.proofNo);
        const QStringList again = QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")});
        QCOMPARE(again.size(), 1);
        const QString returned = PdfText::simplified(AppPaths::folder(QStringLiteral("print")) + u'/' + again.first());
        QVERIFY2(returned.contains(QStringLiteral("退货单")), qPrintable(returned));
        QVERIFY2(returned.contains(QStringLiteral("原单号：LS0000009")), qPrintable(returned));

        // A template may name any column of the head, line, goods, member and salesperson.
        RetailReceipt receipt;
        // The receipt's data is read straight, and the names are lowered so the checks do not
        // depend on the case of the column names.
        QVERIFY(ReadRetailReceipt(r.proofNo, &receipt).ok);
        QCOMPARE(receipt.rows.rows.size(), 1);
        QStringList names;
        for (const QString &c : receipt.rows.columns)
            names << c.toLower();
        for (const char *column : {"f_gathermoney", "f_cfly", "f_kcid", "f_storeloc", "f_goodsname", "f_saleprice2",
                                   "phone", "address", "f_staffno", "f_jm", "linemoney", "hyname", "hyjf", "company"})
            QVERIFY2(names.contains(QLatin1String(column)), column);
        const auto value = [&](const char *column) {
            return receipt.rows.rows.first().at(names.indexOf(QLatin1String(column)));
        };
        // Where head and line share a column, the head's value wins: f_money is the head's total
        // 31.6.
        QCOMPARE(value("f_money").toDouble(), 31.6); // the head's total comes first

        // Every column of the ticket-line view prints under its own name with the line's value,
        // but for those the head has too (the head's come first).
        QSqlQuery head(db()), view(db());
        // A query that returns no rows still yields the head table's column names.
        QVERIFY(head.exec(QStringLiteral("SELECT * FROM lsproofs WHERE 1 = 0")));
        QVERIFY(view.exec(QStringLiteral("SELECT * FROM vlsproofm WHERE f_proofno = '%1'").arg(r.proofNo)));
        QVERIFY(view.next());
        QStringList headNames;
        for (int i = 0; i < head.record().count(); ++i)
            headNames << head.record().fieldName(i).toLower();
        for (int i = 0; i < view.record().count(); ++i) {
            const QString name = view.record().fieldName(i).toLower();
            // Columns the head shares are skipped, since for those the head's value is the one
            // printed.
            if (headNames.contains(name))
                continue;
            QVERIFY2(names.contains(name), qPrintable(name));
            QCOMPARE(value(qPrintable(name)).toString(), view.value(i).toString());
        }
        // f_flag is 1 only for the line from the marked supplier's row.
        QCOMPARE(value("f_flag").toInt(), markedSupplier ? 1 : 0);
    }
};

#include "plssk_test.moc"
PHARMA_TEST(PaymentTest, BothEngines)
