#include "app/sortcolumn.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <numeric>

namespace {

bool isWholeNumber(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong;
}

bool isRealNumber(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// How often a long read looks whether it is to stop.
constexpr int kStopEvery = 4096;

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}


// Two values as a sort proxy compares them when their kinds differ: by the left value's kind,
// a value of no type after all others, anything else as text.
bool variantLessThan(const QVariant &left, const QVariant &right)
{
    if (left.userType() == QMetaType::UnknownType)
        return false;
    if (right.userType() == QMetaType::UnknownType)
        return true;
    switch (left.userType()) {
    case QMetaType::Int:
        return left.toInt() < right.toInt();
    case QMetaType::UInt:
        return left.toUInt() < right.toUInt();
    case QMetaType::LongLong:
        return left.toLongLong() < right.toLongLong();
    case QMetaType::ULongLong:
        return left.toULongLong() < right.toULongLong();
    case QMetaType::Float:
        return left.toFloat() < right.toFloat();
    case QMetaType::Double:
        return left.toDouble() < right.toDouble();
    case QMetaType::QChar:
        return left.toChar() < right.toChar();
    case QMetaType::QDate:
        return left.toDate() < right.toDate();
    case QMetaType::QTime:
        return left.toTime() < right.toTime();
    case QMetaType::QDateTime:
        return left.toDateTime() < right.toDateTime();
    default:
        return left.toString().compare(right.toString(), Qt::CaseSensitive) < 0;
    }
}

} // namespace

void SortColumn::clear()
{
    mKind = Kind::Text;
    mRows = 0;
    mPlace.clear();
    mIntegers.clear();
    mReals.clear();
    mValues.clear();
}

bool SortColumn::mixedLessThan(int left, int right) const
{
    return variantLessThan(mValues.at(left), mValues.at(right));
}

bool SortColumn::read(const Rows &rows, int column, const std::atomic<bool> *stop)
{
    clear();
    const int count = int(rows.size());
    // The column's kind: numbers (whole, or any of them real), texts, dates, times of day or
    // dates with times; an empty value (an SQL NULL, typed as text by some drivers) fits any.
    int whole = 0, real = 0, text = 0, date = 0, time = 0, dateTime = 0, other = 0;
    for (int r = 0; r < count; ++r) {
        if (r % kStopEvery == 0 && stopped(stop))
            return false;
        // Read as stored: no text is made for it.
        const RowStore::Cell v = rows.cell(r, column);
        const int type = v.typeId();
        if (type == QMetaType::UnknownType || (v.isNull() && type == QMetaType::QString))
            continue;
        if (isWholeNumber(type))
            ++whole;
        else if (isRealNumber(type))
            ++real;
        else if (type == QMetaType::QString)
            ++text;
        else if (type == QMetaType::QDate)
            ++date;
        else if (type == QMetaType::QTime && (v.isNull() || v.toVariant().toTime().isValid()))
            ++time;
        else if (type == QMetaType::QDateTime && (v.isNull() || v.toVariant().toDateTime().isValid()))
            ++dateTime;
        else
            ++other;
    }
    const int numbers = whole + real;
    const int kinds = (numbers > 0) + (text > 0) + (date > 0) + (time > 0) + (dateTime > 0) + (other > 0);
    mPlace.resize(size_t(count));
    if (kinds > 1 || other > 0) {
        mKind = Kind::Mixed;
        std::fill(mPlace.begin(), mPlace.end(), quint8(Value));
        mValues.reserve(count);
        for (int r = 0; r < count; ++r)
            mValues.append(rows.value(r, column));
        mRows = count;
        return true;
    }
    if (text > 0 || kinds == 0)
        mKind = Kind::Text;
    else if (real > 0)
        mKind = Kind::Real;
    else
        mKind = Kind::Integer;

    if (mKind == Kind::Real)
        mReals.resize(size_t(count));
    else
        mIntegers.resize(size_t(count));
    // Texts repeat (a goods name on every line of it): each distinct text is compared once, and
    // a row carries the rank of its text among them. The texts are read where the rows hold
    // them, which stay while `rows` does.
    QHash<QStringView, qint64> textIds;
    QList<QStringView> texts;
    for (int r = 0; r < count; ++r) {
        if (r % kStopEvery == 0 && stopped(stop)) {
            clear();
            return false;
        }
        const RowStore::Cell cell = rows.cell(r, column);
        const int type = cell.typeId();
        const size_t i = size_t(r);
        if (type == QMetaType::UnknownType) {
            mPlace[i] = Untyped;
            continue;
        }
        if (mKind == Kind::Text) {
            // An empty text and an SQL NULL are the same empty text, as the proxy sees them.
            mPlace[i] = Value;
            const QStringView t = cell.text;
            auto id = textIds.constFind(t);
            if (id == textIds.constEnd()) {
                id = textIds.insert(t, texts.size());
                texts.append(t);
            }
            mIntegers[i] = *id;
            continue;
        }
        if (cell.isNull()) {
            mPlace[i] = Empty;
            continue;
        }
        mPlace[i] = Value;
        // A number or a date needs no heap as a QVariant.
        const QVariant v = cell.toVariant();
        if (mKind == Kind::Real)
            mReals[i] = v.toDouble();
        else if (type == QMetaType::QDate)
            mIntegers[i] = v.toDate().toJulianDay();
        else if (type == QMetaType::QTime)
            mIntegers[i] = v.toTime().msecsSinceStartOfDay();
        else if (type == QMetaType::QDateTime)
            mIntegers[i] = v.toDateTime().toMSecsSinceEpoch();
        else
            mIntegers[i] = v.toLongLong();
    }
    if (mKind == Kind::Text) {
        std::vector<qint64> order(size_t(texts.size()));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&texts](qint64 a, qint64 b) {
            return texts.at(a).compare(texts.at(b), Qt::CaseSensitive) < 0;
        });
        std::vector<qint64> rankOf(order.size());
        for (size_t pos = 0; pos < order.size(); ++pos)
            rankOf[size_t(order[pos])] = qint64(pos);
        for (size_t i = 0; i < mPlace.size(); ++i)
            if (mPlace[i] == Value)
                mIntegers[i] = rankOf[size_t(mIntegers[i])];
    }
    mRows = count;
    return !stopped(stop);
}

std::vector<int> SortColumn::order(const Rows &rows, int column, Qt::SortOrder order, const std::atomic<bool> *stop)
{
    SortColumn keys;
    if (!keys.read(rows, column, stop))
        return {};
    std::vector<int> out(size_t(keys.rowCount()));
    std::iota(out.begin(), out.end(), 0);
    if (order == Qt::AscendingOrder)
        std::stable_sort(out.begin(), out.end(), [&keys](int a, int b) { return keys.lessThan(a, b); });
    else
        std::stable_sort(out.begin(), out.end(), [&keys](int a, int b) { return keys.lessThan(b, a); });
    if (stopped(stop))
        return {};
    return out;
}
