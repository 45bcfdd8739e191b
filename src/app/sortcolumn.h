#pragma once

#include "platform/core/rowstore.h"

#include <QList>
#include <QVariant>
#include <QtGlobal>

#include <atomic>
#include <vector>

// One column of a result's rows read once into typed values, so a sort compares numbers as
// numbers, texts as texts and dates as dates without going back to the values for every
// comparison. The order is the one a sort proxy gives the values: texts by their characters,
// letter case counting (an empty text first), a value of no type (none given) after every
// other value; an empty number or date comes first.
//
// It reads nothing but the rows it is handed, so a worker thread can sort a copy of a grid's
// rows while the grid goes on showing them.
class SortColumn
{
public:
    using Rows = RowStore;

    // Reads `column` of every row. False when `stop` was set meanwhile (nothing usable read).
    bool read(const Rows &rows, int column, const std::atomic<bool> *stop = nullptr);
    void clear();

    int rowCount() const { return mRows; }

    // Whether the value of row `left` comes before that of row `right`; both rows read.
    bool lessThan(int left, int right) const
    {
        const quint8 l = mPlace[size_t(left)], r = mPlace[size_t(right)];
        if (l != r || l != Value)
            return l < r;
        switch (mKind) {
        case Kind::Integer:
        case Kind::Text:
            return mIntegers[size_t(left)] < mIntegers[size_t(right)];
        case Kind::Real:
            return mReals[size_t(left)] < mReals[size_t(right)];
        case Kind::Mixed:
            return mixedLessThan(left, right);
        }
        return false;
    }

    // The rows sorted by `column` in `order`: position i holds the row that goes there. Rows
    // of equal values keep their order, in either direction, as a sort proxy keeps them.
    // Empty when `stop` was set meanwhile.
    static std::vector<int> order(const Rows &rows, int column, Qt::SortOrder order,
                                  const std::atomic<bool> *stop = nullptr);

private:
    // Mixed: values of several kinds at once (or of kinds the typed order does not cover),
    // compared value by value as a sort proxy compares them.
    enum class Kind { Integer, Real, Text, Mixed };

    bool mixedLessThan(int left, int right) const;

    Kind mKind = Kind::Text;
    int mRows = 0;
    // Where a row's value goes: an empty number or date first, values in their order, a value
    // of no type last.
    enum Place : quint8 { Empty, Value, Untyped };
    std::vector<quint8> mPlace;
    // Whole numbers, days of dates, milliseconds of times, or a text's rank among the column's.
    std::vector<qint64> mIntegers;
    std::vector<double> mReals;
    QList<QVariant> mValues; // a mixed column's values
};
