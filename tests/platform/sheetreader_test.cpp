/*
 * Checks that SheetReader::read turns a workbook file into a Sheet. The tests cover cell kinds,
 * header lookup, which sheet gets picked, and refusal of files that are no workbook. Each case
 * builds its own input in a QTemporaryDir, using writeWorkbook for real workbooks or raw bytes for
 * bad ones. It then reads the file back and inspects the Result's ok, error and sheet. The formats
 * helper feeds both .xls and .xlsx, each in both date systems, to the cell test.
 */
#include "testregistry.h"
#include "workbookwrite.h"

#include "platform/core/sheetreader.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SheetReaderTest : public QObject
{
    Q_OBJECT

    static void formats()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("date1904");
        QTest::newRow("xls") << QStringLiteral(".xls") << false;
        QTest::newRow("xlsx") << QStringLiteral(".xlsx") << false;
        QTest::newRow("xls 1904") << QStringLiteral(".xls") << true;
        QTest::newRow("xlsx 1904") << QStringLiteral(".xlsx") << true;
    }

private Q_SLOTS:
    // Text stays text (leading zeros too), numbers are numbers, date cells read as their
    // date in either date system, empty cells are empty and blank rows vanish.
    void readsEveryKindOfCell_data() { formats(); }
    void readsEveryKindOfCell()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, date1904);
        QTemporaryDir dir;
        // The file's name says nothing: the reader goes by its content.
        const QString path = dir.filePath(QStringLiteral("book") + (suffix == QLatin1String(".xls") ? ".xlsx" : ".xls"));
        // Written under its true suffix, then renamed to the other one, so a reader that trusted
        // the extension would pick the wrong parser.
        const QString written = dir.filePath(QStringLiteral("w") + suffix);
        // A header row, then four data rows; the all-empty one is the blank row that must vanish,
        // which is why three rows are expected below.
        const QList<QVariantList> rows{
            {QStringLiteral("KH"), QStringLiteral("Jf"), QStringLiteral("rq"), QStringLiteral("备注")},
            {QStringLiteral("00123"), 12.5, QDate(2024, 3, 1), QVariant()},
            {QStringLiteral("M\t002"), 7, QStringLiteral("2024-03-05 10:00"), QStringLiteral("会员")},
            {QVariant(), QVariant(), QVariant(), QVariant()},
            {QStringLiteral("M003"), -1.25, QDate(1999, 12, 31), QStringLiteral("x")},
        };
        QCOMPARE(writeWorkbook(written, {{QStringLiteral("Sheet1"), rows}}, date1904), QString());
        QVERIFY(QFile::rename(written, path));

        const SheetReader::Result r = SheetReader::read(path);
        QVERIFY2(r.ok, qPrintable(r.error));
        const Sheet &s = r.sheet;
        // Header lookup ignores letter case and surrounding spaces, so "kh" finds KH and " JF "
        // finds Jf; a header that is absent gives -1.
        QCOMPARE(s.column(QStringLiteral("kh")), 0);
        QCOMPARE(s.column(QStringLiteral(" JF ")), 1);
        QCOMPARE(s.column(QStringLiteral("备注")), 3);
        QCOMPARE(s.column(QStringLiteral("lb")), -1);
        QCOMPARE(s.rows.size(), 3);

        // Row indices count data rows only: row 0 is the 00123 row, so the header row is not part
        // of s.rows.
        QCOMPARE(s.cell(0, 0).typeId(), int(QMetaType::QString));
        QCOMPARE(s.text(0, 0), QStringLiteral("00123"));
        QCOMPARE(s.cell(0, 1).typeId(), int(QMetaType::Double));
        QCOMPARE(s.cell(0, 1).toDouble(), 12.5);
        QCOMPARE(s.cell(0, 2).toDate(), QDate(2024, 3, 1));
        QVERIFY(!s.cell(0, 3).isValid());
        QCOMPARE(s.text(0, 3), QString());

        QCOMPARE(s.text(1, 0), QStringLiteral("M\t002"));
        // The number 7 reads back as "7" and -1.25 as "-1.25", while a string that merely looks
        // like a date stays exactly as written.
        QCOMPARE(s.text(1, 1), QStringLiteral("7"));
        QCOMPARE(s.text(1, 2), QStringLiteral("2024-03-05 10:00"));
        QCOMPARE(s.text(1, 3), QStringLiteral("会员"));

        QCOMPARE(s.text(2, 1), QStringLiteral("-1.25"));
        QCOMPARE(s.text(2, 2), QStringLiteral("1999-12-31"));
    }

    // The sheet named "sheet1" in any letter case wherever it stands, else the first one.
    void choosesTheSheet_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        // Both formats get the same three layouts: sheet1 after another sheet, sheet1 in upper
        // case and first, and no sheet1 at all, so the first sheet wins.
        for (const char *suffix : {".xls", ".xlsx"}) {
            const QString s = QString::fromLatin1(suffix);
            QTest::addRow("%s Sheet1 second", suffix) << s << QStringList{"Data", "Sheet1"} << QStringLiteral("Sheet1");
            QTest::addRow("%s SHEET1 first", suffix) << s << QStringList{"SHEET1", "Other"} << QStringLiteral("SHEET1");
            QTest::addRow("%s no sheet1", suffix) << s << QStringList{"积分", "Beta"} << QStringLiteral("积分");
        }
    }
    void choosesTheSheet()
    {
        QFETCH(QString, suffix);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book") + suffix);
        QList<WorkbookSheet> sheets;
        for (const QString &name : names)
            sheets << WorkbookSheet{name, {{QStringLiteral("which")}, {name}}};
        QCOMPARE(writeWorkbook(path, sheets), QString());
        const SheetReader::Result r = SheetReader::read(path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.sheet.name, expected);
        // Looking up "WHICH" also shows that case-blind header lookup works on whichever sheet was
        // chosen.
        QCOMPARE(r.sheet.text(0, r.sheet.column(QStringLiteral("WHICH"))), expected);
    }

    void refusesWhatIsNoWorkbook_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text named .xls") << QByteArray("kh\tjf\nM001\t5\n");
        QTest::newRow("empty") << QByteArray();
        // These two rows start like container files but hold no workbook, so the reader has to
        // fail on the content, not only on a wrong start.
        QTest::newRow("zip without a workbook") << QByteArray::fromHex("504b0506000000000000000000000000000000000000");
        QTest::newRow("truncated ole") << QByteArray::fromHex("d0cf11e0a1b11ae10000");
    }
    void refusesWhatIsNoWorkbook()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        // Every content is saved under an .xls name, so a refusal cannot come from the extension.
        const QString path = dir.filePath(QStringLiteral("points.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const SheetReader::Result r = SheetReader::read(path);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // A path that does not exist must fail too, with no file at all to read.
        QVERIFY(!SheetReader::read(dir.filePath(QStringLiteral("missing.xls"))).ok);
    }
};

#include "sheetreader_test.moc"
PHARMA_TEST(SheetReaderTest, Plain)
