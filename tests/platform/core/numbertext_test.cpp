/*
 * Checks NumberText's text for stored doubles: plain decimals with no exponent, float noise
 * removed, and fixed or grouped formats. It also checks its display of other grid values, and
 * rounded15. It checks that XlsxBook writes numbers as the grid shows them and that typed numbers
 * are parsed under a sign rule and an upper limit. Last, it checks that NumberText and Money
 * conversions to fen clamp to a limit and never wrap round.
 */
#include "testregistry.h"

#include "platform/core/money.h"
#include "platform/core/numbertext.h"
#include "platform/core/xlsxbook.h"
#include "xlsxread.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

class NumberTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedNumbersAsText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("more than six digits") << 121893.27 << "" << "121893.27";
        // 0.1 + 0.2 is stored as 0.30000000000000004 but must show as "0.3".
        QTest::newRow("float noise of a sum") << 0.1 + 0.2 << "" << "0.3";
        QTest::newRow("float noise of a product") << 9.8000000000000007 << "" << "9.8";
        QTest::newRow("balance with noise") << 17850.079999999987 << "" << "17850.08";
        QTest::newRow("eight whole digits") << 12345678.91 << "" << "12345678.91";
        // Only 15 significant digits are kept, so 368934881474191232 shows as 368934881474191
        // followed by three zeros.
        QTest::newRow("no exponent when large") << 368934881474191232.0 << "" << "368934881474191000";
        QTest::newRow("no exponent when small") << 0.00001 << "" << "0.00001";
        QTest::newRow("negative") << -29683.94 << "" << "-29683.94";
        QTest::newRow("zero") << 0.0 << "" << "0";
        QTest::newRow("negative zero") << -0.0 << "" << "0";
        QTest::newRow("whole") << 170.0 << "" << "170";
        QTest::newRow("fixed decimals") << 170.0 << "0.00" << "170.00";
        // The double nearest 1.005 lies just below it, yet "1.01" is expected, so rounding must
        // not work on the raw binary value.
        QTest::newRow("fixed rounds as stored") << 1.005 << "0.00" << "1.01";
        // A value that rounds to zero shows no minus sign.
        QTest::newRow("fixed tiny negative") << -0.001 << "0.00" << "0.00";
        QTest::newRow("grouped") << 1234567.891 << "#,##0.00" << "1,234,567.89";
        QTest::newRow("grouped negative") << -215255.52 << "#,##0.00" << "-215,255.52";
        QTest::newRow("grouped small") << 12.5 << "#,##0.00" << "12.50";
    }
    void storedNumbersAsText()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(NumberText::formatted(value, format), shown);
        // The grid's display of the same value as a QVariant must match formatted() exactly.
        QCOMPARE(NumberText::display(QVariant(value), format), shown);
    }

    void gridValuesOtherThanDoubles()
    {
        // An invalid QVariant and a NULL double both show as empty text.
        QCOMPARE(NumberText::display(QVariant()), QString());
        QCOMPARE(NumberText::display(QVariant(QMetaType::fromType<double>())), QString());
        // 17 digits, more than a double holds exactly, so a whole number must be shown from its
        // integer value.
        QCOMPARE(NumberText::display(QVariant(qlonglong(92233720368547758))), QStringLiteral("92233720368547758"));
        QCOMPARE(NumberText::display(QVariant(170), QStringLiteral("0.00")), QStringLiteral("170.00"));
        // Text is passed through as it is, even when it looks like a number with a decimal comma.
        QCOMPARE(NumberText::display(QVariant(QStringLiteral("1,5"))), QStringLiteral("1,5"));
    }

    void workbookRounding()
    {
        QCOMPARE(NumberText::rounded15(9.8000000000000007), 9.8);
        // The stored sum 0.30000000000000004 must come back as exactly 0.3, while 121893.27 stays
        // as it is.
        QCOMPARE(NumberText::rounded15(0.1 + 0.2), 0.3);
        QCOMPARE(NumberText::rounded15(121893.27), 121893.27);
    }

    // The workbook holds what the grid shows: 9.8, not the writer's 9.800000000000001.
    void workbookNumbersAsStored()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("n.xlsx"));
        // Each value goes to column A, one row apiece. Below, each is expected back as a numeric
        // cell holding the shown value at the same index; for example, -17850.079999999987 comes
        // back as -17850.08.
        const QList<double> values{9.8000000000000007, 0.1 + 0.2, 121893.27, 12345678.91, -17850.079999999987, 3};
        {
            // The book lives in its own block, so it is destroyed after close() and before the
            // file is read back.
            XlsxBook book(file, QStringLiteral("Sheet1"));
            for (int i = 0; i < values.size(); ++i)
                book.writeNumber(i, 0, values[i]);
            book.writeString(0, 1, QStringLiteral("9.800000000000001"));
            QString error;
            QVERIFY2(book.close(&error), qPrintable(error));
        }
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        const QStringList cells{"A1", "A2", "A3", "A4", "A5", "A6"};
        const QList<double> shown{9.8, 0.3, 121893.27, 12345678.91, -17850.08, 3};
        for (int i = 0; i < cells.size(); ++i) {
            // In the xlsx format a cell type of "n" marks a number.
            QCOMPARE(s.cell(cells[i]).type, QStringLiteral("n"));
            QCOMPARE(s.value(cells[i]).toDouble(), shown[i]);
        }
        // A text that looks like a noisy number is left as it is.
        QCOMPARE(s.value(QStringLiteral("B1")).toString(), QStringLiteral("9.800000000000001"));
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signAllowed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // Rules shown by the rows: only ASCII digits, at most one point with a digit on at least
        // one side, a leading minus only under Sign::Any, and never a plus, exponent, comma, nan
        // or inf. Blanks are trimmed only at the ends, and the limit of 1000000000 itself is
        // accepted.
        QTest::newRow("plain") << "12.5" << false << true << 12.5;
        QTest::newRow("blanks around") << " 3 " << false << true << 3.0;
        QTest::newRow("leading point") << ".5" << false << true << 0.5;
        QTest::newRow("trailing point") << "5." << false << true << 5.0;
        QTest::newRow("minus allowed") << "-2.5" << true << true << -2.5;
        QTest::newRow("minus refused") << "-2.5" << false << false << 0.0;
        QTest::newRow("limit itself") << "1000000000" << false << true << 1e9;
        QTest::newRow("comma") << "1,5" << false << false << 0.0;
        QTest::newRow("group separators") << "2,500.00" << false << false << 0.0;
        QTest::newRow("nan") << "nan" << true << false << 0.0;
        QTest::newRow("inf") << "inf" << true << false << 0.0;
        QTest::newRow("exponent") << "1e300" << true << false << 0.0;
        QTest::newRow("beyond the limit") << "99999999999999999" << false << false << 0.0;
        QTest::newRow("just beyond") << "1000000000.01" << false << false << 0.0;
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("٣") << false << false << 0.0;
        QTest::newRow("full-width digits") << QStringLiteral("１２") << false << false << 0.0;
        QTest::newRow("plus sign") << "+5" << true << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << false << 0.0;
        QTest::newRow("only a point") << "." << false << false << 0.0;
        QTest::newRow("only a minus") << "-" << true << false << 0.0;
        QTest::newRow("empty") << "" << false << false << 0.0;
        QTest::newRow("blank inside") << "1 5" << false << false << 0.0;
    }
    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, signAllowed);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // got starts at -7 so the check below can see that a refused text leaves the output
        // untouched.
        double got = -7;
        QCOMPARE(NumberText::parse(typed, &got, signAllowed ? NumberText::Sign::Any : NumberText::Sign::NonNegative), ok);
        QCOMPARE(got, ok ? value : -7.0);
    }

    void amountsNeverWrapRound()
    {
        qint64 fen = -1;
        // An amount with two decimals is taken as fen: 9999999999999.99 gives 999999999999999.
        QVERIFY(NumberText::parseFen(QStringLiteral("9999999999999.99"), &fen));
        QCOMPARE(fen, qint64(999999999999999));
        // 17 digits is beyond the limit, so the text is refused rather than converted.
        QVERIFY(!NumberText::parseFen(QStringLiteral("92233720368547758"), &fen));
        QVERIFY(!Money::parseFen(QStringLiteral("1e300"), &fen));
        QVERIFY(!Money::fits(99999999999999999.0 * 12));
        QVERIFY(!Money::fits(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(Money::fits(-1e13));
        // Out of range the amount is held at the limit with its sign, never wrapped negative.
        QVERIFY(Money::toFen(99999999999999999.0 * 12) > 0);
        QVERIFY(Money::toFen(-1e300) < 0);
        QCOMPARE(Money::toFen(std::numeric_limits<double>::quiet_NaN()), qint64(0));
        QVERIFY(Money::lineFen(99999999999999999.0, 99999999999999999.0) > 0);
        QVERIFY(Money::toFenTruncated(1e300) > 0);
    }
};

#include "numbertext_test.moc"
PHARMA_TEST(NumberTextTest, Plain)
