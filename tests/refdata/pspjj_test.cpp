/*
 * Tests the window Tfmspjj that edits, for one goods item, the list of other goods it must not be
 * combined with, stored as rows of the pwjj table. Each test adds four goods, opens the window for
 * the first, A, and drives its line grid by typing into cells. Typing a code or id and pressing
 * Enter runs a lookup that fills the row; several matches open a pick dialog, which one test
 * intercepts with a Modal hook. Saving goes through RzBitBtn1Click, and pairs() reads back what
 * reached pwjj.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/goodspairs.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/pspjj.h"

#include <QSqlQuery>
#include <QTest>

using namespace shop;
using namespace GoodsPairs;

namespace {

// Lists every pwjj row in insertion order as "own id>other id reason", so a duplicate save shows
// up as an extra entry.
QStringList pairs()
{
    QSqlQuery q(QStringLiteral("SELECT f_yspid, f_ctspid, f_whyremark FROM pwjj ORDER BY f_id"));
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1>%2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out;
}

// Puts the caret on a cell and types into the grid itself so the grid's key handling runs. Enter
// triggers the lookup; thenEnter = false leaves the typed text without one.
void typeIn(Tfmspjj &w, int row, int col, const QString &keys, bool thenEnter = true)
{
    w.grid()->setCell(row, col);
    QTest::keyClicks(w.grid(), keys);
    if (thenEnter)
        QTest::keyClick(w.grid(), Qt::Key_Return);
}

} // namespace

class GoodsPairsWindowTest : public QObject
{
    Q_OBJECT

    qint64 mA = 0, mB = 0, mC = 0, mD = 0;

    // The codes "hz" and "hzt" make a lookup of "hz" match both C and D, which the pick-list test
    // relies on.
    void makeGoods()
    {
        mA = addGoods({QStringLiteral("甘草"), QStringLiteral("gc"), QStringLiteral("6901"), 1, 1});
        mB = addGoods({QStringLiteral("甘遂"), QStringLiteral("gsui"), QStringLiteral("6902"), 1, 1});
        mC = addGoods({QStringLiteral("海藻"), QStringLiteral("hz"), QStringLiteral("6903"), 1, 1});
        mD = addGoods({QStringLiteral("海藻炭"), QStringLiteral("hzt"), QStringLiteral("6904"), 1, 1});
    }
    // The window is opened for an id and a display name. The name here is made up from the id,
    // since only the id decides which pairs are loaded and saved.
    Tfmspjj::Goods goods(qint64 id) const { return {id, QStringLiteral("商品%1").arg(id)}; }

private Q_SLOTS:
    void pairsAreSavedUnderTheirGoodsOnly()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeGoods();
        ScriptedPrompt prompts;
        {
            Tfmspjj w(goods(mA));
            QCOMPARE(w.windowTitle(), QStringLiteral("商品配伍禁忌"));
            QCOMPARE(w.lines()->lineRows(), 12);
            QCOMPARE(w.lines()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("产地 "));
            // The first column numbers the rows from 1: row index 4 shows 5.
            QCOMPARE(w.lines()->data(w.lines()->index(4, 0), Qt::DisplayRole).toInt(), 5);
            QVERIFY(w.grid()->isColumnHidden(FilledId));
            // One match fills the row and the caret waits in 备注.
            typeIn(w, 1, GoodsId, QStringLiteral("gsui"));
            QCOMPARE(w.lines()->text(1, Name), QStringLiteral("甘遂"));
            QCOMPARE(QPoint(w.grid()->col(), w.grid()->row()), QPoint(Reason, 1));
            QTest::keyClicks(w.grid(), QStringLiteral("x1"));
            w.RzBitBtn1Click();
            // Saving asks for confirmation first and then reports success, both through the prompt
            // service.
            QCOMPARE(prompts.texts(), (QStringList{"确认要保存单据吗?", "保存成功！！"}));
        }
        const QStringList once{QStringLiteral("%1>%2 x1").arg(mA).arg(mB)};
        QCOMPARE(pairs(), once);

        // Saved again unchanged: the same pair, not a second one.
        Tfmspjj again(goods(mA));
        QCOMPARE(again.lines()->text(1, Name), QStringLiteral("甘遂"));
        again.RzBitBtn1Click();
        QCOMPARE(pairs(), once);

        // B's own list does not show what was entered under A.
        Tfmspjj b(goods(mB));
        // The pair is stored under A only; B's window starts empty rather than showing A as its
        // partner.
        QCOMPARE(b.lines()->text(1, GoodsId), QString());
    }

    void lookupRefusesNothingFoundAndTheOwnGoods()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeGoods();
        ScriptedPrompt prompts;
        Tfmspjj w(goods(mA));
        typeIn(w, 1, GoodsId, QStringLiteral("nosuch"));
        typeIn(w, 1, GoodsId, QString::number(mA));
        // Both failed lookups leave the row empty and the caret in the id column for another try.
        QCOMPARE(prompts.texts(), (QStringList{"没有符合条件的商品.", "不能与本商品配伍"}));
        QCOMPARE(w.lines()->text(1, Name), QString());
        QCOMPARE(QPoint(w.grid()->col(), w.grid()->row()), QPoint(GoodsId, 1));

        // Several matches: the pick list writes the chosen one.
        QStringList modes;
        Modal::ScopedHook hook([&](QDialog *d) {
            // Only the Tfxd pick list is driven. Any other dialog is rejected.
            auto *xd = qobject_cast<Tfxd *>(d);
            if (!xd)
                return int(QDialog::Rejected);
            modes << xd->PickMode;
            drive::chooseRow(*xd, QString::number(mD));
            xd->RzBitBtn1Click();
            return drive::resultOf(xd);
        });
        typeIn(w, 1, GoodsId, QStringLiteral("hz"));
        QCOMPARE(modes, QStringList{"spjj"});
        QCOMPARE(w.lines()->text(1, Name), QStringLiteral("海藻炭"));
        QCOMPARE(QPoint(w.grid()->col(), w.grid()->row()), QPoint(Reason, 1));
    }

    void saveKeepsOnlyRowsFilledByALookup_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("pairsAfter"); // under A, which starts with B and C
        QTest::newRow("unchanged") << "" << QStringList{"确认要保存单据吗?", "保存成功！！"} << 2;
        QTest::newRow("same goods twice") << "twice" << QStringList{"确认要保存单据吗?", "保存成功！！"} << 2;
        // Typing without Enter changes the cell without a lookup, so that row no longer counts as
        // filled and is dropped on save, leaving only the pair with B.
        QTest::newRow("name emptied by typing") << "typed" << QStringList{"确认要保存单据吗?", "保存成功！！"} << 1;
        QTest::newRow("id changed behind the name")
            << "retyped" << QStringList{"确认要保存单据吗?", "保存失败！！"} << 2;
        QTest::newRow("every row deleted") << "deleted"
                                           << QStringList{"确认要删除当前行吗?", "确认要删除当前行吗?", "确认要保存单据吗?", "保存成功！！"}
                                           << 0;
    }
    void saveKeepsOnlyRowsFilledByALookup()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, messages);
        QFETCH(int, pairsAfter);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeGoods();
        ScriptedPrompt prompts;
        exec(QStringLiteral("INSERT INTO pwjj (f_yspid, f_ctspid, f_whyremark) VALUES (?, ?, 'a'), (?, ?, 'b')"),
             {mA, mB, mA, mC});
        Tfmspjj w(goods(mA));
        QCOMPARE(w.lines()->text(2, Name), QStringLiteral("海藻"));
        if (change == u"twice") {
            typeIn(w, 3, GoodsId, QString::number(mB));
        } else if (change == u"typed") {
            typeIn(w, 2, GoodsId, QStringLiteral("zz"), false);
        } else if (change == u"retyped") {
            // A cell changed without the grid's keys (and their lookup): the row still names C.
            w.lines()->setText(2, GoodsId, QString::number(mD));
        } else if (change == u"deleted") {
            // F5 deletes the current row after a confirmation. Row 1 is deleted twice because the
            // second row moves up into its place.
            for (int i = 0; i < 2; ++i) {
                w.grid()->setCell(1, GoodsId);
                QTest::keyClick(w.grid(), Qt::Key_F5);
            }
        }
        w.RzBitBtn1Click();
        QCOMPARE(prompts.texts(), messages);
        QCOMPARE(pairs().size(), pairsAfter);
        // A failed save leaves the dialog open for another try.
        QCOMPARE(w.result(), change == u"retyped" ? int(QDialog::Rejected) : int(QDialog::Accepted));
    }
};

#include "pspjj_test.moc"
PHARMA_TEST(GoodsPairsWindowTest, BothEngines)
