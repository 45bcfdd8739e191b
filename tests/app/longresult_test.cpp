#include "testdb.h"
#include "testregistry.h"

#include "app/dataset.h"
#include "app/resultmodel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

constexpr int kRows = 200000;

// Every kind of value a 查询 gives, each with NULLs among them (and empty texts), in numbered
// rows: `n` counts down from kRows, so sorted by it the rows run back to front.
QString longResult()
{
    if (TestDatabase::isPostgres())
        return QStringLiteral(
                   "SELECT %1 - i AS n, (i % 1000)::bigint * 1000000000 AS big,"
                   " CASE WHEN i % 7 = 0 THEN NULL ELSE i / 8.0 END::float8 AS amount,"
                   " CASE WHEN i % 5 = 0 THEN NULL ELSE (i % 100)::numeric(12, 2) / 3 END AS price,"
                   " CASE WHEN i % 11 = 0 THEN NULL WHEN i % 13 = 0 THEN '' ELSE '药品' || (i % 500) END AS name,"
                   " CASE WHEN i % 17 = 0 THEN NULL ELSE DATE '2023-01-01' + i % 1000 END AS day,"
                   " CASE WHEN i % 23 = 0 THEN NULL ELSE TIMESTAMP '2023-01-01 08:00' + i * INTERVAL '1 minute' END AS at,"
                   " CASE WHEN i % 19 = 0 THEN NULL ELSE i % 3 = 0 END AS flag"
                   " FROM generate_series(0, %1 - 1) AS i")
            .arg(kRows);
    return QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1 - 1) "
                          "SELECT %1 - i AS n, (i % 1000) * 1000000000 AS big,"
                          " CASE WHEN i % 7 = 0 THEN NULL ELSE i / 8.0 END AS amount,"
                          " CASE WHEN i % 5 = 0 THEN NULL ELSE round((i % 100) / 3.0, 2) END AS price,"
                          " CASE WHEN i % 11 = 0 THEN NULL WHEN i % 13 = 0 THEN '' ELSE '药品' || (i % 500) END AS name,"
                          " CASE WHEN i % 17 = 0 THEN NULL ELSE date('2023-01-01', '+' || (i % 1000) || ' days') END AS day,"
                          " CASE WHEN i % 23 = 0 THEN NULL ELSE datetime('2023-01-01 08:00', '+' || i || ' minutes') END AS at,"
                          " CASE WHEN i % 19 = 0 THEN NULL ELSE i % 3 = 0 END AS flag"
                          " FROM s")
        .arg(kRows);
}

// The rows as the driver gives them, read straight through.
QList<QVariantList> readStraight(const QString &sql)
{
    QList<QVariantList> rows;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return rows;
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

bool same(const QVariant &a, const QVariant &b)
{
    return a.userType() == b.userType() && a.isNull() == b.isNull() && a == b
           && (a.userType() != QMetaType::QString || a.toString().isNull() == b.toString().isNull());
}

// The first shown row (of every `step`th) whose values differ from `expected`'s row
// `expectedRow(row)`; empty when every one is the same.
QString firstDifference(const DataSet &ds, const QList<QVariantList> &expected, const std::function<int(int)> &expectedRow,
                        int step = 1)
{
    if (ds.rowCount() != expected.size())
        return QStringLiteral("%1 rows, not %2").arg(ds.rowCount()).arg(expected.size());
    for (int r = 0; r < ds.rowCount(); r += step) {
        const QVariantList &row = expected.at(expectedRow(r));
        for (int c = 0; c < row.size(); ++c)
            if (!same(ds.value(r, c), row.at(c)))
                return QStringLiteral("row %1 column %2: %3 %4 instead of %5 %6")
                    .arg(r)
                    .arg(ds.fieldName(c), QString::fromLatin1(ds.value(r, c).typeName()), ds.value(r, c).toString(),
                         QString::fromLatin1(row.at(c).typeName()), row.at(c).toString());
    }
    return {};
}

} // namespace

// A long result is held in a few large blocks, and every value read from it is the value the
// driver gave: numbers stay numbers, dates dates, NULL stays NULL, before and after a sort.
class LongResultTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aLongResultIsAFewBlocksOfTheValuesRead()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const QList<QVariantList> straight = readStraight(longResult());
        QCOMPARE(straight.size(), kRows);

        QTableView grid;
        DataSet ds;
        ds.attach(&grid);
        QVERIFY2(ds.open(longResult(), {}, QSqlDatabase::database(), DataSet::Fetch::AsShown), qPrintable(ds.lastError()));
        QVERIFY(ds.fetchAll());
        QCOMPARE(firstDifference(ds, straight, [](int r) { return r; }), QString());

        // A value and a text per cell would be well over a million heap blocks; the blocks
        // hold a few thousand rows each (fewer when the rows come slowly).
        const ResultModel::Rows held = ds.sourceModel()->rows();
        QVERIFY2(held.heapBlocks() < kRows / 16, qPrintable(QString::number(held.heapBlocks())));

        // Sorted, the same values, in their new places.
        const int n = ds.fieldIndex(QStringLiteral("n"));
        QVERIFY(ds.sortBy(n, Qt::AscendingOrder));
        for (int r = 0; r < kRows; ++r)
            QVERIFY2(ds.value(r, n).toInt() == r + 1, qPrintable(QStringLiteral("row %1").arg(r)));
        // Every value of a row goes with it (every 7th row looked at: the check is long).
        QCOMPARE(firstDifference(ds, straight, [](int r) { return kRows - 1 - r; }, 7), QString());
        // Sorted again, by text: an order over the last one (equal names keep it).
        const int name = ds.fieldIndex(QStringLiteral("name"));
        QVERIFY(ds.sortBy(name, Qt::DescendingOrder));
        int previous = -1;
        for (int r = 0; r < ds.rowCount(); ++r) {
            if (ds.value(r, name).isNull())
                continue;
            if (previous >= 0) {
                const int order = ds.value(previous, name).toString().compare(ds.value(r, name).toString());
                QVERIFY2(order > 0 || (order == 0 && ds.value(previous, n).toInt() < ds.value(r, n).toInt()),
                         qPrintable(QStringLiteral("row %1").arg(r)));
            }
            previous = r;
        }
        QCOMPARE(firstDifference(ds, straight, [&ds, n](int r) { return kRows - ds.value(r, n).toInt(); }, 7), QString());
        // The copy taken before the sorts still holds the rows as read.
        QCOMPARE(held.value(5, n), straight.at(5).at(n));

        ds.close();
        QCOMPARE(ds.rowCount(), 0);
        QCOMPARE(ds.sourceModel()->rows().heapBlocks(), 0);
    }
};

#include "longresult_test.moc"
PHARMA_TEST(LongResultTest, BothEngines)
