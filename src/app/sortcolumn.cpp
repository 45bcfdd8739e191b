#include "app/sortcolumn.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QVariant>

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

} // namespace

void SortColumn::clear()
{
    mKind = Kind::None;
    mColumn = -1;
    mRows = 0;
    mPlace.clear();
    mIntegers.clear();
    mReals.clear();
}

void SortColumn::read(const QAbstractItemModel &model, int column)
{
    clear();
    const int rows = model.rowCount();
    if (column < 0 || column >= model.columnCount())
        return;
    QList<QVariant> values;
    values.reserve(rows);
    // The column's kind: numbers (whole, or any of them real), texts, dates, times of day or
    // dates with times; an empty value (an SQL NULL, typed as text by some drivers) fits any.
    int whole = 0, real = 0, text = 0, date = 0, time = 0, dateTime = 0, other = 0;
    for (int r = 0; r < rows; ++r) {
        QVariant v = model.data(model.index(r, column), Qt::DisplayRole);
        const int type = v.userType();
        if (type != QMetaType::UnknownType && !(v.isNull() && type == QMetaType::QString)) {
            if (isWholeNumber(type))
                ++whole;
            else if (isRealNumber(type))
                ++real;
            else if (type == QMetaType::QString)
                ++text;
            else if (type == QMetaType::QDate)
                ++date;
            else if (type == QMetaType::QTime && (v.isNull() || v.toTime().isValid()))
                ++time;
            else if (type == QMetaType::QDateTime && (v.isNull() || v.toDateTime().isValid()))
                ++dateTime;
            else
                ++other;
        }
        values.append(std::move(v));
    }
    const int numbers = whole + real;
    const int kinds = (numbers > 0) + (text > 0) + (date > 0) + (time > 0) + (dateTime > 0) + (other > 0);
    if (kinds > 1 || other > 0)
        return; // mixed kinds: compared as the sort proxy compares them, value by value
    if (text > 0 || kinds == 0)
        mKind = Kind::Text;
    else if (real > 0)
        mKind = Kind::Real;
    else
        mKind = Kind::Integer;

    mPlace.resize(size_t(rows));
    if (mKind == Kind::Real)
        mReals.resize(size_t(rows));
    else
        mIntegers.resize(size_t(rows));
    // Texts repeat (a goods name on every line of it): each distinct text is compared once, and
    // a row carries the rank of its text among them.
    QHash<QString, qint64> textIds;
    QList<QString> texts;
    for (int r = 0; r < rows; ++r) {
        const QVariant &v = values.at(r);
        const int type = v.userType();
        const size_t i = size_t(r);
        if (type == QMetaType::UnknownType) {
            mPlace[i] = Untyped;
            continue;
        }
        if (mKind == Kind::Text) {
            // An empty text and an SQL NULL are the same empty text, as the proxy sees them.
            mPlace[i] = Value;
            const QString t = v.toString();
            auto id = textIds.constFind(t);
            if (id == textIds.constEnd()) {
                id = textIds.insert(t, texts.size());
                texts.append(t);
            }
            mIntegers[i] = *id;
            continue;
        }
        if (v.isNull()) {
            mPlace[i] = Empty;
            continue;
        }
        mPlace[i] = Value;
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
    mColumn = column;
    mRows = rows;
}
