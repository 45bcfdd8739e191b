/*
 * Drives each purchase document form by Qt Test key events against a fresh test database, then
 * checks what was stored. The database is seeded with two goods, a buyer, a supplier, a storage
 * area, and an audited acceptance with one batch per goods. The test types two lines, applies one
 * Change to the second line, saves, and audits. It then reads back the head total, every stored
 * line and, for kinds with a books column, the supplier's account entry and running total. Each
 * data row pairs a kind with a Change and gives the expected total in fen and the expected line
 * count.
 */
#include "docfixture.h"
#include "pickfirst.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/docsheetform.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "platform/core/money.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/pcgjh.h"
#include "stock/pjhbj.h"
#include "stock/pjhthd.h"
#include "stock/pjhysd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

using namespace docfixture;
using Answer = PromptService::Answer;

// What a purchase document's total shows is the head stored, the sum of the lines stored and
// what its audit books for the supplier, whatever happened to a line between its lookup and
// the save: a code cleared or retyped to nothing, a typed amount, an emptied quantity.
class DocumentTotalsTest : public QObject
{
    Q_OBJECT
    qint64 mFirst = 0, mSecond = 0, mSupplier = 0;

    // Stored as an int in the data table, because the column is declared with addColumn<int>; it
    // is cast back to Change in the switch.
    enum class Change { ClearCode, CodeFindsNothing, TypeAmount, EmptyQuantity };
    // Which of the supplier's totals the kind's audit adds to; empty: it books none.
    struct Kind {
        // Builds a new form each time it is called; the caller owns it, and here it is held in a
        // unique_ptr.
        std::function<DocSheetForm *()> open;
        QString headTable, lineTable, booksColumn;
    };
    // Any name other than the three tested falls through to Tfmjhbj, so the "correction" rows open
    // that form. The plan has an empty booksColumn, so the supplier checks near the end are
    // skipped for it.
    static Kind kind(const QString &name)
    {
        if (name == u"plan")
            return {[] { return new Tfmcgjh; }, QStringLiteral("buyjhsps"), QStringLiteral("buyjhspm"), QString()};
        if (name == u"acceptance")
            return {[] { return new Tfmjhysd; }, QStringLiteral("proofs"), QStringLiteral("proofm"), QStringLiteral("F_BuyMoney")};
        if (name == u"return")
            return {[] { return new Tfmjhthd; }, QStringLiteral("proofs"), QStringLiteral("proofm"),
                    QStringLiteral("F_BuybackMoney")};
        return {[] { return new Tfmjhbj; }, QStringLiteral("proofs"), QStringLiteral("proofm"), QStringLiteral("F_BuyMoney")};
    }

    // Looks the widget up by objectName and returns null when none matches; callers such as click
    // use the result without checking it.
    template <class T>
    static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    // The test clicks button 1 before the head is filled, button 2 when it expects the saved text
    // and button 4 when it expects the audited text.
    static void click(QWidget &w, int n) { child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(n)))->click(); }

    // Goods `id` by its code into `row`, then its quantity and price typed.
    static void typeLine(DocSheetForm &w, int row, qint64 id, const QString &qty, const QString &price)
    {
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        grid->setFocus();
        grid->setCell(row, 1);
        // The goods id is typed as decimal text into the code column, and Return runs the lookup
        // on it.
        QTest::keyClicks(grid, QString::number(id));
        QTest::keyClick(grid, Qt::Key_Return);
        // The acceptance's area drop-down takes its first location.
        if (auto *combo = child<QComboBox>(w, "ComboBox1"); combo && !combo->isHidden())
            QTest::keyClick(combo, Qt::Key_Return);
        // Checks that the lookup wrote the id into column 1 before the quantity and price are
        // typed.
        QCOMPARE(w.lines()->text(row, 1), QString::number(id));
        // Column numbers come from the form's kind, because the kinds may place quantity and price
        // differently.
        for (const auto &[col, text] : {std::pair{w.kind().qtyColumn, qty}, std::pair{w.kind().priceColumn, price}}) {
            grid->setCell(row, col);
            QTest::keyClicks(grid, text);
        }
        // Moves off the price cell before returning; the caller reads the line's amount right
        // after this.
        grid->setCell(row, 1);
    }
    static void backspaceAll(LineGrid *grid, DocumentLines *lines, int row, int col)
    {
        grid->setCell(row, col);
        // Presses keys until the model's text is empty, so the number of backspaces follows
        // whatever the cell holds.
        while (!lines->text(row, col).isEmpty())
            QTest::keyClick(grid, Qt::Key_Backspace);
    }

private slots:
    // Runs before every data row and resets the shared Session fields that the forms read.
    void init()
    {
        Session::current().user = QStringLiteral("admin");
        Session::current().checkInOutMode = QStringLiteral("1");
        Session::current().nearExpiryDays = 0;
    }

    void totalIsTheStoredLinesAndTheBooks_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<int>("change");
        QTest::addColumn<qint64>("expectedFen"); // the total after the change
        QTest::addColumn<int>("expectedLines");
        // Each of the four kinds gets all four changes, which makes sixteen rows.
        for (const char *k : {"plan", "acceptance", "return", "correction"}) {
            const QString name = QString::fromLatin1(k);
            QTest::addRow("%s: code cleared", k) << name << int(Change::ClearCode) << qint64(300) << 1;
            QTest::addRow("%s: code finds nothing", k) << name << int(Change::CodeFindsNothing) << qint64(300) << 1;
            QTest::addRow("%s: amount typed", k) << name << int(Change::TypeAmount) << qint64(1050) << 2;
            // Refused, naming the line: nothing stored.
            QTest::addRow("%s: quantity emptied", k) << name << int(Change::EmptyQuantity) << qint64(-1) << 0;
        }
    }
    void totalIsTheStoredLinesAndTheBooks()
    {
        QFETCH(QString, kindName);
        QFETCH(int, change);
        QFETCH(qint64, expectedFen);
        QFETCH(int, expectedLines);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        mFirst = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 1.5, 10);
        mSecond = addGoods(QStringLiteral("板蓝根颗粒"), QStringLiteral("blg"), 2.5, 10);
        addStaff(QStringLiteral("0101"), QStringLiteral("张采购"), QStringLiteral("zcg"));
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc) VALUES ('A区')"));
        // A batch of each goods from the supplier, and the audited acceptance that brought it,
        // for the return's and the correction's lines.
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, F_transflag) "
                            "VALUES ('JH0000001', ?, '2026-11-01', 1, 1, 1)"), {mSupplier});
        int index = 0;
        for (const auto &[goods, price] : {std::pair{mFirst, 1.5}, std::pair{mSecond, 2.5}}) {
            // The batch's generated F_id becomes the acceptance line's F_kcid, which ties each
            // batch to the acceptance that brought it in. Each line's money is price × 10, for
            // example 1.5 × 10 = 15.
            const qint64 row = scalar(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_enddate, "
                                                     "F_ksid, F_jrdate) VALUES (?, 'A区', 10, ?, '2028-06-30', ?, "
                                                     "'2026-11-01') RETURNING F_id"),
                                      {goods, price, mSupplier}).toLongLong();
            exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid, "
                                "f_enddate) VALUES ('JH0000001', ?, ?, 10, ?, ?, ?, '2028-06-30')"),
                 {++index, goods, price, price * 10, row});
        }
        setCounter(QStringLiteral("BuyProof"), 5);

        const Kind k = kind(kindName);
        ScriptedPrompt prompts;
        // Declared before the form, so the hook and the prompts outlive it; locals are destroyed
        // in reverse order.
        Modal::ScopedHook hook(pickFirstRow());
        std::unique_ptr<DocSheetForm> w(k.open());
        // Button 1 is clicked before the head edits and lines are filled.
        click(*w, 1);
        // Return in each edit runs that field's lookup by code.
        for (const auto &[edit, code] : {std::pair{"RzEdit1", "zcg"}, std::pair{"RzEdit2", "gzyy"}}) {
            auto *e = child<QLineEdit>(*w, edit);
            e->setText(QString::fromLatin1(code));
            QTest::keyClick(e, Qt::Key_Return);
        }
        // 2 × 1.50 and 3 × 2.50: 3.00 and 7.50.
        typeLine(*w, 1, mFirst, QStringLiteral("2"), QStringLiteral("1.5"));
        typeLine(*w, 2, mSecond, QStringLiteral("3"), QStringLiteral("2.5"));
        DocumentLines *lines = w->lines();
        const int amount = w->kind().amountColumn;
        // Confirms the second line priced at 7.5 before it is changed, so a later difference comes
        // from the change alone.
        QCOMPARE(lines->text(2, amount), QStringLiteral("7.5"));
        auto *grid = child<LineGrid>(*w, "RzStringGrid1");
        switch (Change(change)) {
        case Change::ClearCode:
            backspaceAll(grid, lines, 2, 1);
            break;
        // The line's code is emptied first so that the typed digits are not appended to the old
        // id.
        case Change::CodeFindsNothing:
            backspaceAll(grid, lines, 2, 1);
            QTest::keyClicks(grid, QStringLiteral("99999"));
            QTest::keyClick(grid, Qt::Key_Return);
            // Checks that the lookup miss was reported with the form's no-goods text.
            QVERIFY(prompts.texts().contains(w->kind().noGoodsText));
            break;
        case Change::TypeAmount:
            // Types into the amount cell, then leaves it for column 1 so the edit ends before the
            // save.
            grid->setCell(2, amount);
            QTest::keyClicks(grid, QStringLiteral("5"));
            grid->setCell(2, 1);
            break;
        case Change::EmptyQuantity:
            backspaceAll(grid, lines, 2, w->kind().qtyColumn);
            grid->setCell(2, 1);
            break;
        }
        // Reads the status total before saving; it is compared only after the save succeeds.
        const QString shownTotal = child<QLabel>(*w, "RzStatusPane1")->text();
        // Clears the prompts so that only the save's messages are searched.
        prompts.clear();
        click(*w, 2);
        // A negative expected total marks a refused save.
        if (expectedFen < 0) {
            // The expected refusal names row 2 and the quantity column's title, built from the
            // form's own kind.
            const QString refusal = QStringLiteral("第2行 ") + w->kind().columns[w->kind().qtyColumn].title
                + QStringLiteral("不能为空");
            QVERIFY2(prompts.texts().contains(refusal), qPrintable(prompts.texts().join(u'|')));
            // Counts head rows other than the seeded acceptance; zero means the refused save
            // stored no head.
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + k.headTable + QStringLiteral(" WHERE F_proofno <> 'JH0000001'"))
                         .toInt(),
                     0);
            return;
        }
        QVERIFY2(prompts.texts().contains(w->kind().savedText), qPrintable(prompts.texts().join(u'|')));
        QCOMPARE(shownTotal, DocumentLines::fenText(expectedFen));
        // The document number is read from the label after saving and is used as the key for every
        // read-back query.
        const QString number = child<QLabel>(*w, "RzLabel4")->text().trimmed();
        QVERIFY(!number.isEmpty());

        prompts.clear();
        prompts.answers = {};
        // The answers are queued in order for the prompts the audit raises.
        for (Answer a : {Answer::Yes, Answer::Ok, Answer::No})
            prompts.answers.enqueue(a);
        click(*w, 4);
        QVERIFY2(prompts.texts().contains(w->kind().auditedText), qPrintable(prompts.texts().join(u'|')));

        // Read back: the head is the sum of its lines and what the screen showed; every line
        // names goods that exist, at its quantity × price.
        const QVariantList no{number};
        // Amounts are compared in fen after Money::toFen rather than as doubles.
        const double head = scalar(QStringLiteral("SELECT F_allmoney FROM ") + k.headTable + QStringLiteral(" WHERE F_proofno = ?"), no)
                                .toDouble();
        QCOMPARE(Money::toFen(head), expectedFen);
        // A LEFT JOIN keeps a line whose goods row is missing, with a null g.F_spid, so the check
        // below catches it instead of the line dropping out.
        QSqlQuery q = run(QStringLiteral("SELECT m.F_spid, m.F_qty, m.F_taxprice, m.F_taxmoney, g.F_spid FROM ") + k.lineTable
                              + QStringLiteral(" m LEFT JOIN goods g ON g.F_spid = m.F_spid WHERE m.f_proofno = ?"),
                          no);
        qint64 sum = 0;
        int count = 0;
        while (q.next()) {
            ++count;
            QVERIFY2(!q.value(4).isNull(), qPrintable(QStringLiteral("line goods %1 does not exist").arg(q.value(0).toString())));
            const qint64 lineFen = Money::toFen(q.value(3).toDouble());
            // For the typed-amount row, the stored money must still be 3 × 2.5 = 750 fen, so the
            // typed 5 must not be what was stored.
            QCOMPARE(lineFen, Money::toFen(q.value(1).toDouble() * q.value(2).toDouble()));
            sum += lineFen;
        }
        QCOMPARE(count, expectedLines);
        QCOMPARE(sum, expectedFen);
        // Only kinds whose audit books to the supplier are checked against ClientAcnt and
        // clientinfo.
        if (!k.booksColumn.isEmpty()) {
            QCOMPARE(Money::toFen(scalar(QStringLiteral("SELECT F_Money FROM ClientAcnt WHERE F_ProofNo = ?"), no).toDouble()),
                     expectedFen);
            // The supplier's column must equal this document's total alone; the seeded acceptance
            // was inserted without writing clientinfo.
            QCOMPARE(Money::toFen(scalar(QStringLiteral("SELECT ") + k.booksColumn + QStringLiteral(" FROM clientinfo WHERE F_ksid = ?"),
                                         {mSupplier})
                                      .toDouble()),
                     expectedFen);
        }
        // Destroys the form while the database, hook and prompts are still alive.
        w.reset();
    }
};

#include "doctotals_test.moc"

PHARMA_TEST(DocumentTotalsTest, BothEngines)
