#pragma once

#include <QtGlobal>

#include <vector>

class QAbstractItemModel;

// One column of a model read once into typed values, so a sort compares numbers as numbers,
// texts as texts and dates as dates without asking the model for every comparison (a query
// model seeks its result for every value it gives). The order is the one a sort proxy gives
// the model's values: texts by their characters, letter case counting (an empty text first), a
// value of no type (none given) after every other value; an empty number or date comes first.
class SortColumn
{
public:
    // Reads `column` of every row of `model` (DisplayRole). A column whose values are of kinds
    // the typed order does not cover (several kinds at once, or others than number, text,
    // date and time) is left unread: usable() is then false.
    void read(const QAbstractItemModel &model, int column);
    void clear();

    bool usable() const { return mKind != Kind::None; }
    int column() const { return mColumn; }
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
        case Kind::None:
            break;
        }
        return false;
    }

private:
    enum class Kind { None, Integer, Real, Text };

    Kind mKind = Kind::None;
    int mColumn = -1;
    int mRows = 0;
    // Where a row's value goes: an empty number or date first, values in their order, a value
    // of no type last.
    enum Place : quint8 { Empty, Value, Untyped };
    std::vector<quint8> mPlace;
    // Whole numbers, days of dates, milliseconds of times, or a text's rank among the column's.
    std::vector<qint64> mIntegers;
    std::vector<double> mReals;
};
