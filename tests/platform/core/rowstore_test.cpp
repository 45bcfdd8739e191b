#include "testregistry.h"

#include "platform/core/rowstore.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// What a caller can tell of a value: its type, whether it is NULL, the value, and for a text
// whether it is the null text.
QString described(const QVariant &v)
{
    QString text = QStringLiteral("%1 null=%2 %3").arg(QString::fromLatin1(v.typeName())).arg(v.isNull()).arg(v.toString());
    if (v.userType() == QMetaType::QString)
        text += QStringLiteral(" nulltext=%1").arg(v.toString().isNull());
    if (v.userType() == QMetaType::QDateTime)
        text += QStringLiteral(" spec=%1 offset=%2").arg(v.toDateTime().timeSpec()).arg(v.toDateTime().offsetFromUtc());
    return text;
}

RowStore oneBlock(const QList<QVariantList> &rows, int columns)
{
    RowStore::Builder b(columns, int(rows.size()));
    for (const QVariantList &row : rows) {
        for (const QVariant &v : row)
            b.add(v);
        b.endRow();
    }
    return b.take();
}

// Rows 0..count-1 as (number, text), made in blocks of `perBlock`.
RowStore numbered(int count, int perBlock)
{
    RowStore rows;
    RowStore::Builder b(2, perBlock);
    for (int i = 0; i < count; ++i) {
        b.add(i);
        b.add(QStringLiteral("行%1").arg(i));
        b.endRow();
        if (b.rowCount() == perBlock)
            rows.append(b.take());
    }
    rows.append(b.take());
    return rows;
}

QList<int> numbers(const RowStore &rows)
{
    QList<int> out;
    for (int r = 0; r < rows.size(); ++r) {
        out << rows.value(r, 0).toInt();
        if (rows.value(r, 1).toString() != QStringLiteral("行%1").arg(out.last()))
            out.last() = -1;
    }
    return out;
}

QList<int> range(int from, int to)
{
    QList<int> out(to - from);
    std::iota(out.begin(), out.end(), from);
    return out;
}

} // namespace

class RowStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every value comes back as it went in: its type, NULL or not, its value; the grids,
    // exports and sorts tell these apart.
    void valuesComeBackAsTheyWereRead_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("no type") << QVariant();
        QTest::newRow("NULL number") << QVariant(QMetaType::fromType<int>());
        QTest::newRow("NULL whole number") << QVariant(QMetaType::fromType<qlonglong>());
        QTest::newRow("NULL real") << QVariant(QMetaType::fromType<double>());
        QTest::newRow("NULL text") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("NULL date") << QVariant(QMetaType::fromType<QDate>());
        QTest::newRow("NULL date and time") << QVariant(QMetaType::fromType<QDateTime>());
        QTest::newRow("null text, not NULL") << QVariant(QString());
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("text") << QVariant(QStringLiteral("阿莫西林胶囊 0.25g*24粒"));
        QTest::newRow("number") << QVariant(-2147483647 - 1);
        QTest::newRow("whole number") << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("unsigned") << QVariant(4294967295U);
        QTest::newRow("large unsigned") << QVariant(qulonglong(18446744073709551615ULL));
        QTest::newRow("real") << QVariant(28.745);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("float") << QVariant(1.5f);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("date") << QVariant(QDate(2025, 12, 31));
        QTest::newRow("not a date") << QVariant(QDate());
        QTest::newRow("time") << QVariant(QTime(23, 59, 59, 999));
        QTest::newRow("not a time") << QVariant(QTime());
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(8, 30, 0, 5)));
        QTest::newRow("date and time, UTC") << QVariant(QDateTime(QDate(1969, 12, 31), QTime(23, 59), Qt::UTC));
        QTest::newRow("date and time, offset") << QVariant(QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::OffsetFromUTC, 8 * 3600));
        QTest::newRow("not a date and time") << QVariant(QDateTime());
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01", 2));
    }

    void valuesComeBackAsTheyWereRead()
    {
        QFETCH(QVariant, value);
        // Between other values, so a value's place in the block's texts counts.
        const RowStore rows = oneBlock({{QStringLiteral("前"), value, QStringLiteral("后")}, {value, 1, value}}, 3);
        QCOMPARE(rows.size(), 2);
        for (const auto &[r, c] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 2}}) {
            const QVariant back = rows.value(r, c);
            QCOMPARE(described(back), described(value));
            QCOMPARE(back.userType(), value.userType());
            if (value.userType() == QMetaType::Double)
                QCOMPARE(std::signbit(back.toDouble()), std::signbit(value.toDouble()));
            else
                QCOMPARE(back, value);
            const RowStore::Cell cell = rows.cell(r, c);
            QCOMPARE(cell.typeId(), value.userType());
            QCOMPARE(cell.isNull(), value.isNull());
        }
        QCOMPARE(rows.value(0, 0), QVariant(QStringLiteral("前")));
        QCOMPARE(rows.value(0, 2), QVariant(QStringLiteral("后")));
        QCOMPARE(rows.row(1), (QVariantList{rows.value(1, 0), 1, rows.value(1, 2)}));
        // Outside the rows or columns: nothing.
        QVERIFY(!rows.value(0, 3).isValid());
        QVERIFY(!rows.value(2, 0).isValid());
        QVERIFY(!rows.value(-1, 0).isValid());
    }

    // Rows handed over in slices, put together, sorted and sliced again are the same rows.
    void slicesAndOrdersKeepEveryRow()
    {
        const RowStore all = numbered(10000, 4096);
        QCOMPARE(all.size(), 10000);
        QCOMPARE(all.blockCount(), 3);
        QCOMPARE(numbers(all), range(0, 10000));

        // As a feed hands them over: the first rows, then the rest in slices.
        RowStore pending = all;
        RowStore shown;
        for (const qsizetype most : {256, 5000, 3000, 100000}) {
            const RowStore part = pending.first(most);
            pending = pending.mid(most);
            shown.append(part);
        }
        QVERIFY(pending.isEmpty());
        QCOMPARE(numbers(shown), range(0, 10000));
        // Slices of one block go back together.
        QCOMPARE(shown.blockCount(), 3);
        QCOMPARE(shown.heapBlocks(), all.heapBlocks());

        // Reversed, then the first half of that by its numbers: an order over an order.
        std::vector<int> reverse(10000);
        std::iota(reverse.rbegin(), reverse.rend(), 0);
        const RowStore reversed = shown.ordered(reverse);
        QList<int> expected = range(0, 10000);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(numbers(reversed), expected);
        std::vector<int> evenFirst;
        for (int i = 0; i < 10000; i += 2)
            evenFirst.push_back(i);
        for (int i = 1; i < 10000; i += 2)
            evenFirst.push_back(i);
        const RowStore twice = reversed.ordered(evenFirst);
        QList<int> twiceExpected;
        for (const int i : evenFirst)
            twiceExpected << expected.at(i);
        QCOMPARE(numbers(twice), twiceExpected);
        QCOMPARE(numbers(twice.first(3)), twiceExpected.first(3));
        QCOMPARE(numbers(twice.mid(9998)), twiceExpected.mid(9998));
        // The rows it was sorted from are as they were.
        QCOMPARE(numbers(shown), range(0, 10000));

        // Rows that come after a sort go after the sorted ones.
        RowStore more = reversed;
        more.append(numbered(3, 3));
        expected << 0 << 1 << 2;
        QCOMPARE(numbers(more), expected);
    }

    // A long result is held in a few large pieces of memory, however many values it has.
    void aLongResultIsAFewBlocks()
    {
        constexpr int kRows = 200000;
        RowStore rows;
        RowStore::Builder b(5, 4096);
        for (int i = 0; i < kRows; ++i) {
            b.add(i);
            b.add(QStringLiteral("药品%1").arg(i % 500));
            b.add(i % 7 ? QVariant(i / 8.0) : QVariant(QMetaType::fromType<double>()));
            b.add(QDate(2023, 1, 1).addDays(i % 1000));
            b.add(i % 3 == 0);
            b.endRow();
            if (b.rowCount() == 4096)
                rows.append(b.take());
        }
        rows.append(b.take());
        QCOMPARE(rows.size(), kRows);
        QCOMPARE(rows.blockCount(), (kRows + 4095) / 4096);
        // A million values: a few heap blocks per block of rows.
        QVERIFY2(rows.heapBlocks() <= rows.blockCount() * 6 + 2, qPrintable(QString::number(rows.heapBlocks())));
        QCOMPARE(rows.value(123456, 1), QVariant(QStringLiteral("药品456")));
        QCOMPARE(rows.value(123456, 2), QVariant(123456 / 8.0));
        QVERIFY(rows.value(7, 2).isNull());
        QCOMPARE(rows.value(kRows - 1, 3), QVariant(QDate(2023, 1, 1).addDays((kRows - 1) % 1000)));
    }
};

#include "rowstore_test.moc"
PHARMA_TEST(RowStoreTest, Plain)
