/*
 * Drives the Tfmcx dialog that hands a stored prescription over to the counter window Tfmlskp:
 * member, doctor, extra fee and dose count are filled in and the dialog is confirmed through
 * RzBitBtn1Click. One slot follows a successful transfer into the counter's ticket; the other runs
 * each refusal from a data table and checks that nothing reaches the counter. Each slot builds a
 * fresh TestDatabase and shop, and creates Tfmmain before the dialog.
 */
#include "app/core/session.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/pmain.h"
#include "app/windows.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "retail/pcx.h"
#include "retail/plskp.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QTest>

using namespace shop;

namespace {

void enter(QWidget *w, const char *name, const QString &text)
{
    auto *edit = drive::field<QLineEdit>(w, name);
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// The prescription's transfer to the counter, driven through the dialog.
class PrescriptionTransferWindowTest : public QObject
{
    Q_OBJECT

    qint64 mHerb = 0, mRoot = 0;

    // The herb has 5 in the store location and 20 at the front, the root 6 at the front only;
    // prescription CF0000001 takes 3 of the herb and 1 of the root per dose. The counter is set
    // not to sell below zero.
    void makeShop()
    {
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        addLocation(QStringLiteral("库房"), QStringLiteral("合格品库"), 1);
        mHerb = addGoods({QStringLiteral("当归"), QStringLiteral("dg"), QStringLiteral("7001"), 2, 1.5});
        mRoot = addGoods({QStringLiteral("黄芪"), QStringLiteral("hq"), QStringLiteral("7002"), 1, 0.8});
        addStock(mHerb, QStringLiteral("库房"), 5, QStringLiteral("2026-06-01"), QStringLiteral("D1"));
        addStock(mHerb, QStringLiteral("前台"), 20, QStringLiteral("2027-06-01"), QStringLiteral("D2"));
        addStock(mRoot, QStringLiteral("前台"), 6, QStringLiteral("2027-06-01"), QStringLiteral("H1"));
        addMember(QStringLiteral("M1"), QStringLiteral("李会员"), QStringLiteral("0"), 10);
        addMember(QStringLiteral("M2"), QStringLiteral("旧卡"), QStringLiteral("1"), 10);
        addDoctor(QStringLiteral("李医生"), 12.5);
        exec(QStringLiteral("INSERT INTO cfm (F_cfbh, F_spid, F_qty) VALUES ('CF0000001', ?, 3), ('CF0000001', ?, 1)"),
             {mHerb, mRoot});
        Session::current().user = QStringLiteral("admin");
        Session::current().minusStoresFlag = QStringLiteral("0");
    }

    // Number, source and patient of the prescription under transfer; the patient reaches the
    // counter's RzEdit7.
    static Tfmcx::Prescription prescription()
    {
        return {QStringLiteral("CF0000001"), QStringLiteral("本院"), QStringLiteral("赵病人")};
    }

private Q_SLOTS:
    void transferOpensTheCounterAndLocksIt()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmmain main;
        // No counter is open before the transfer, so fmlskp being set afterwards shows the dialog
        // opened one.
        QVERIFY(!fmlskp);
        Tfmcx dialog(prescription());
        // M2 raises the not-found message, then M1 fills the member name, and the prompt list
        // stays at that single message.
        enter(&dialog, "RzEdit1", QStringLiteral("M2")); // a replaced card is not found
        enter(&dialog, "RzEdit1", QStringLiteral("M1"));
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的会员"});
        QCOMPARE(drive::text(&dialog, "RzEdit2"), QStringLiteral("李会员"));
        drive::field<QComboBox>(&dialog, "RzComboBox1")->setCurrentText(QStringLiteral("李医生"));
        drive::field<QLineEdit>(&dialog, "RzEdit4")->setText(QStringLiteral("3"));
        // 4 doses; the 3 in RzEdit4 is added once to the total, like the doctor's fee of 12.5.
        drive::field<QLineEdit>(&dialog, "RzNumericEdit1")->setText(QStringLiteral("4"));
        dialog.RzBitBtn1Click();
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的会员"});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(fmlskp);
        Tfmlskp &w = *fmlskp;
        // Member prices: (3 x 1.5 + 1 x 0.8) x 4 doses + 12.5 + 3.
        QCOMPARE(drive::text(&w, "RzLEDDisplay1"), QStringLiteral("36.7"));
        QCOMPARE(w.ticket()->text(0, TicketModel::Qty), QStringLiteral("1.25"));
        QCOMPARE(w.ticket()->text(1, TicketModel::Qty), QStringLiteral("1.75"));
        QCOMPARE(w.ticket()->text(2, TicketModel::Name), QStringLiteral("黄芪"));
        QCOMPARE(drive::text(&w, "RzEdit7"), QStringLiteral("赵病人"));
        QCOMPARE(drive::text(&w, "RzEdit1"), QStringLiteral("M1"));
        // The counter's line grid is disabled after a transfer.
        QVERIFY(!w.lineGrid()->isEnabled());
        // The counter opened by the dialog is deleted here so the global pointer is cleared for
        // the next slot.
        delete fmlskp.data();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("doses");
        QTest::addColumn<bool>("counterHoldsALine");
        QTest::addColumn<double>("rootPerDose");
        QTest::addColumn<QStringList>("messages");
        // An empty dose count is refused with a single message.
        QTest::newRow("no doses") << "" << false << 1.0 << QStringList{"请输入付数"};
        // 7 doses need 7 of the root against 6 at the front, so the root is named and the transfer
        // refused.
        QTest::newRow("short for all doses")
            << "7" << false << 1.0 << QStringList{"RzRoot库存数量不足", "有付数库存不足的商品，不能转入零售单"};
        QTest::newRow("counter busy") << "2" << true << 1.0 << QStringList{"当前零售单还有商品，请先收款或挂单"};
        // Lines stored before the prescription window refused such quantities.
        QTest::newRow("a line of 0") << "2" << false << 0.0 << QStringList{"RzRoot的处方数量必须大于0"};
        QTest::newRow("a line of -1") << "2" << false << -1.0 << QStringList{"RzRoot的处方数量必须大于0"};
    }
    void refusals()
    {
        QFETCH(QString, doses);
        QFETCH(bool, counterHoldsALine);
        QFETCH(double, rootPerDose);
        QFETCH(QStringList, messages);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        exec(QStringLiteral("UPDATE cfm SET F_qty = ? WHERE F_spid = ?"), {rootPerDose, mRoot});
        ScriptedPrompt prompts;
        Tfmmain main;
        // Puts a line in the counter's first row so the counter is busy before the transfer.
        if (counterHoldsALine) {
            Windows::openSingle<Tfmlskp>(fmlskp);
            CounterGoods g;
            g.spid = mRoot;
            g.name = QStringLiteral("黄芪");
            fmlskp->ticket()->placeLine(0, g, FrontStockRow{}, 6, 1, 1, 100, QString());
        }
        Tfmcx dialog(prescription());
        drive::field<QLineEdit>(&dialog, "RzNumericEdit1")->setText(doses);
        dialog.RzBitBtn1Click();
        // The messages name the root by its id, known only once makeShop has run, so the
        // placeholder is replaced here.
        messages.replaceInStrings(QStringLiteral("RzRoot"), QString::number(mRoot));
        QCOMPARE(prompts.texts(), messages);
        QVERIFY(dialog.result() != int(QDialog::Accepted));
        // Nothing reached the counter's second row: either no counter was opened or that row is
        // still empty.
        QCOMPARE(fmlskp && fmlskp->ticket()->isPresent(1), false);
        delete fmlskp.data();
    }
};

#include "pcx_test.moc"
PHARMA_TEST(PrescriptionTransferWindowTest, BothEngines)
