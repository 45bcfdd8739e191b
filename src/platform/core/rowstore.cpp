/*
 * Packs result rows into blocks and reads them back as QVariants. A Builder appends values to one
 * Block, encoding each as a one-byte tag and a 64-bit word: a number's bits, a text's offset and
 * length in the block's single string, or an index into the block's list of other QVariants.
 * take() hands the block to a RowStore as one Piece and starts a fresh one. A RowStore is a list
 * of Pieces (runs of rows over shared, const blocks) with running row counts in mEnds, plus an
 * optional shared order mapping visible rows to stored rows. Copying, first, mid, append and
 * ordered share the blocks and only build new piece lists or orders.
 */
#include "platform/core/rowstore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// What a stored value is; with kNull, a NULL of that type. A value of any other type (bytes, a
// time that is not one, a date and time in a zone of its own) keeps its QVariant, in a list of
// the block's.
enum Kind : quint8 {
    Untyped, Bool, Int, UInt, LongLong, ULongLong, Double, Text, NullText, Date, Time,
    LocalDateTime, UtcDateTime, Other
};
// A tag is one byte: the low seven bits hold the Kind and the top bit marks a NULL, so a NULL Int
// is Int | 0x80 with its bits set to zero.
constexpr quint8 kNull = 0x80;
constexpr quint8 kKind = 0x7f;

// Maps a kind to the type id it reads back as. Both text kinds give QString and both date-time
// kinds give QDateTime. Untyped and Other give UnknownType; Cell::typeId takes an Other's type
// from its own QVariant instead.
int typeOf(quint8 kind)
{
    switch (kind) {
    case Bool:
        return QMetaType::Bool;
    case Int:
        return QMetaType::Int;
    case UInt:
        return QMetaType::UInt;
    case LongLong:
        return QMetaType::LongLong;
    case ULongLong:
        return QMetaType::ULongLong;
    case Double:
        return QMetaType::Double;
    case Text:
    case NullText:
        return QMetaType::QString;
    case Date:
        return QMetaType::QDate;
    case Time:
        return QMetaType::QTime;
    case LocalDateTime:
    case UtcDateTime:
        return QMetaType::QDateTime;
    default:
        return QMetaType::UnknownType;
    }
}

} // namespace

// The rows of one builder. Once take() has moved it into a shared_ptr<const Block> it is only
// read, so every store and copy over it sees the same values.
struct RowStore::Block {
    int columns = 0;
    int rows = 0;
    std::vector<quint8> tags;  // rows × columns, row after row
    std::vector<qint64> bits;  // the value, a text's place in `text`, or an index into `others`
    QString text;              // every text of the block, one after another
    QList<QVariant> others;
};

int RowStore::Cell::typeId() const
{
    if ((tag & kKind) == Other)
        return other ? other->userType() : int(QMetaType::UnknownType);
    return typeOf(tag & kKind);
}

// Untyped counts as NULL, like a QVariant of no type. A default Cell (tag 0, as cell() gives
// outside the rows) is Untyped and so NULL.
bool RowStore::Cell::isNull() const
{
    if ((tag & kKind) == Other)
        return !other || other->isNull();
    return tag == Untyped || (tag & kNull) != 0;
}

// The NULL flag sits outside kKind, so a NULL text is a text too; its `text` view is then empty.
bool RowStore::Cell::isText() const
{
    const quint8 kind = tag & kKind;
    return kind == Text || kind == NullText;
}

// Decodes the bits the way Builder::add encoded them. A NULL flag gives a null QVariant of the
// kind's type, so a NULL Date reads back as a null QVariant of type QDate and not an invalid one.
QVariant RowStore::Cell::toVariant() const
{
    const quint8 kind = tag & kKind;
    if (kind == Other)
        return other ? *other : QVariant();
    if (kind == Untyped)
        return {};
    if (tag & kNull)
        return QVariant(QMetaType(typeOf(kind)));
    switch (kind) {
    case Bool:
        return QVariant(bits != 0);
    case Int:
        return QVariant(int(bits));
    case UInt:
        return QVariant(uint(bits));
    case LongLong:
        return QVariant(qlonglong(bits));
    case ULongLong:
        return QVariant(qulonglong(bits));
    // The double's bytes were copied into the word whole, so copying them back restores the same
    // value bit for bit.
    case Double: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return QVariant(d);
    }
    case Text:
        // An empty text stays a text, not the null text below.
        return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text.toString());
    // A QString variant whose string was null, not merely empty, is given back as a null QString.
    case NullText:
        return QVariant(QString());
    case Date:
        // Dates are kept as Julian day numbers; 2000-01-01 is stored as 2451545.
        return QVariant(QDate::fromJulianDay(bits));
    case Time:
        // Milliseconds since midnight, at most 86,399,999, so the narrowing to int loses nothing.
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(bits)));
    case LocalDateTime:
        // The kind alone records whether the epoch milliseconds were local time or UTC.
        return QVariant(QDateTime::fromMSecsSinceEpoch(bits, Qt::LocalTime));
    case UtcDateTime:
        return QVariant(QDateTime::fromMSecsSinceEpoch(bits, Qt::UTC));
    default:
        return {};
    }
}

// Room for `rows` rows is reserved at once, so a builder made for the expected block size fills
// its arrays without regrowing.
RowStore::Builder::Builder(int columns, int rows) : mColumns(columns), mRoom(rows)
{
    begin();
}

RowStore::Builder::~Builder() = default;
RowStore::Builder::Builder(Builder &&) noexcept = default;
RowStore::Builder &RowStore::Builder::operator=(Builder &&) noexcept = default;

// Starts an empty block. The constructor calls it, and take() calls it after the previous block
// has gone to a store.
void RowStore::Builder::begin()
{
    mBlock = std::make_unique<Block>();
    mBlock->columns = mColumns;
    mBlock->tags.reserve(size_t(mRoom) * size_t(mColumns));
    mBlock->bits.reserve(size_t(mRoom) * size_t(mColumns));
    mInRow = 0;
}

// Encodes one value into the next cell. The kind starts as Other, so a value of an unlisted type,
// an invalid QTime, or a QDateTime that is not null and is either invalid or neither local nor UTC
// is kept as its QVariant in `others`.
void RowStore::Builder::add(const QVariant &value)
{
    Block &b = *mBlock;
    // For every kind but Untyped and Other, a NULL keeps its kind with the NULL flag set and zero
    // bits.
    const bool null = value.isNull();
    quint8 kind = Other;
    qint64 bits = 0;
    switch (value.userType()) {
    case QMetaType::UnknownType:
        kind = Untyped;
        break;
    case QMetaType::Bool:
        kind = Bool;
        bits = value.toBool();
        break;
    case QMetaType::Int:
        kind = Int;
        bits = value.toInt();
        break;
    case QMetaType::UInt:
        kind = UInt;
        bits = value.toUInt();
        break;
    case QMetaType::LongLong:
        kind = LongLong;
        bits = value.toLongLong();
        break;
    case QMetaType::ULongLong:
        kind = ULongLong;
        bits = qint64(value.toULongLong());
        break;
    case QMetaType::Double: {
        kind = Double;
        const double d = value.toDouble();
        std::memcpy(&bits, &d, sizeof d);
        break;
    }
    case QMetaType::QString: {
        // The string is read in place through constData rather than by converting the variant.
        const QString &s = *static_cast<const QString *>(value.constData());
        if (null) {
            kind = Text;
        } else if (s.isNull()) {
            kind = NullText;
        } else {
            kind = Text;
            // Offset in the high 32 bits, length in the low 32: a 5-character text appended when
            // the buffer already holds 12 characters is stored as (12 << 32) | 5.
            bits = (qint64(b.text.size()) << 32) | qint64(quint32(s.size()));
            b.text.append(s);
        }
        break;
    }
    case QMetaType::QDate:
        kind = Date;
        bits = value.toDate().toJulianDay();
        break;
    case QMetaType::QTime:
        // A time that is not one has no place among the milliseconds of a day.
        if (value.toTime().isValid()) {
            kind = Time;
            bits = value.toTime().msecsSinceStartOfDay();
        }
        break;
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        if (null) {
            kind = LocalDateTime;
        } else if (at.isValid() && (at.timeSpec() == Qt::LocalTime || at.timeSpec() == Qt::UTC)) {
            kind = at.timeSpec() == Qt::UTC ? UtcDateTime : LocalDateTime;
            bits = at.toMSecsSinceEpoch();
        }
        break;
    }
    default:
        break;
    }
    if (kind != Other && kind != Untyped && null) {
        kind |= kNull;
        bits = 0;
    } else if (kind == Other) {
        // The index the value will have in `others` once appended.
        bits = b.others.size();
        b.others.append(value);
    }
    // Tags and bits are pushed together so that both arrays keep the same index for each cell.
    b.tags.push_back(kind);
    b.bits.push_back(bits);
    ++mInRow;
}

int RowStore::Builder::rowCount() const
{
    return mBlock->rows;
}

// Pads a short row with Untyped cells so that every row has mColumns cells and cellOf's row ×
// columns indexing holds. With 4 columns and 2 values added, two Untyped cells follow.
void RowStore::Builder::endRow()
{
    while (mInRow < mColumns)
        add(QVariant());
    mInRow = 0;
    ++mBlock->rows;
}

// A block without rows is not handed over: an empty store comes back, and the builder's block is
// replaced all the same.
RowStore RowStore::Builder::take()
{
    RowStore rows;
    if (mBlock->rows > 0) {
        Block &b = *mBlock;
        // A block sent before it was full (the first rows, or rows that come slowly) gives
        // back the room it was made with.
        if (b.tags.capacity() > b.tags.size() + b.tags.size() / 8) {
            b.tags.shrink_to_fit();
            b.bits.shrink_to_fit();
        }
        b.text.squeeze();
        b.others.squeeze();
        const int count = b.rows;
        // From here on the block is held as const and shared by every store that copies these
        // rows.
        rows.appendPieces({Piece{std::shared_ptr<const Block>(std::move(mBlock)), 0, count}});
    }
    begin();
    return rows;
}

RowStore::RowStore() = default;
RowStore::~RowStore() = default;
RowStore::RowStore(const RowStore &) = default;
RowStore &RowStore::operator=(const RowStore &) = default;
// mRows is exchanged to 0 so that the moved-from store reports size 0.
RowStore::RowStore(RowStore &&other) noexcept
    : mPieces(std::move(other.mPieces)), mEnds(std::move(other.mEnds)), mRows(std::exchange(other.mRows, 0)),
      mOrder(std::move(other.mOrder))
{
}

RowStore &RowStore::operator=(RowStore &&other) noexcept
{
    mPieces = std::move(other.mPieces);
    mEnds = std::move(other.mEnds);
    mRows = std::exchange(other.mRows, 0);
    mOrder = std::move(other.mOrder);
    // The moved-from lists are cleared explicitly, so the source is left as an empty store.
    other.mPieces.clear();
    other.mEnds.clear();
    other.mOrder.reset();
    return *this;
}

void RowStore::clear()
{
    *this = RowStore();
}

// mEnds holds running row counts, so upper_bound finds the first piece that ends after `row`.
// Pieces of 100 and 50 rows give ends {100, 150}; row 120 finds piece 1 with start 100 and returns
// that piece's first + 20. `row` must be below mRows.
std::pair<const RowStore::Block *, int> RowStore::locate(qsizetype row) const
{
    const auto end = std::upper_bound(mEnds.cbegin(), mEnds.cend(), row);
    const qsizetype i = end - mEnds.cbegin();
    const qsizetype start = i > 0 ? mEnds.at(i - 1) : 0;
    const Piece &piece = mPieces.at(i);
    return {piece.block.get(), piece.first + int(row - start)};
}

RowStore::Cell RowStore::cell(int row, int column) const
{
    if (row < 0 || row >= size())
        return {};
    // The visible row goes through the order, if any, before the block is looked up.
    const auto [block, r] = locate(storedRow(row));
    return cellOf(block, r, column);
}

// A column outside the block gives a default, Untyped Cell. The text view and `other` point into
// the block itself, so they can only be read while some store still holds that block.
RowStore::Cell RowStore::cellOf(const Block *block, int r, int column)
{
    Cell c;
    if (column < 0 || column >= block->columns)
        return c;
    const size_t i = size_t(r) * size_t(block->columns) + size_t(column);
    c.tag = block->tags[i];
    c.bits = block->bits[i];
    const quint8 kind = c.tag & kKind;
    // A NULL text keeps an empty view, since its bits hold no place in the buffer.
    if (kind == Text && !(c.tag & kNull))
        c.text = QStringView(block->text).mid(qsizetype(c.bits >> 32), qsizetype(quint32(c.bits)));
    else if (kind == Other)
        c.other = &block->others.at(c.bits);
    return c;
}

QVariant RowStore::value(int row, int column) const
{
    return cell(row, column).toVariant();
}

QVariantList RowStore::row(int row) const
{
    QVariantList values;
    if (row < 0 || row >= size())
        return values;
    const auto [block, r] = locate(storedRow(row));
    values.reserve(block->columns);
    for (int c = 0; c < block->columns; ++c)
        values << cellOf(block, r, c).toVariant();
    return values;
}

// A row outside the store still appends one invalid QVariant per requested column, so the
// positions in `out` stay aligned with `columns`.
void RowStore::appendValues(int row, const QList<int> &columns, QVariantList *out) const
{
    if (row < 0 || row >= size()) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            *out << QVariant();
        return;
    }
    const auto [block, r] = locate(storedRow(row));
    for (const int c : columns)
        *out << cellOf(block, r, c).toVariant();
}

// Pieces with no rows are skipped. A piece that goes on directly after the last one in the same
// block is merged into it: a last piece of first 0 and count 100, followed by first 100 and count
// 50, becomes a single piece of 150 rows.
void RowStore::appendPieces(const QList<Piece> &pieces)
{
    for (const Piece &p : pieces) {
        if (p.count <= 0)
            continue;
        // The rows a feed hands over in slices go back together where they are one run.
        if (!mPieces.isEmpty()) {
            Piece &last = mPieces.last();
            if (last.block == p.block && last.first + last.count == p.first) {
                last.count += p.count;
                mRows += p.count;
                mEnds.last() = mRows;
                continue;
            }
        }
        mPieces.append(p);
        mRows += p.count;
        mEnds.append(mRows);
    }
}

// If this store is empty it becomes a copy of `other`. If neither store has an order, only the
// pieces are appended. Otherwise an explicit order is built: these rows' stored rows, then
// `other`'s stored rows shifted by this store's stored row count. Three stored rows ordered
// {2,0,1}, followed by two unordered rows, give {2,0,1,3,4}.
void RowStore::append(const RowStore &other)
{
    if (other.isEmpty())
        return;
    if (mRows == 0) {
        *this = other;
        return;
    }
    if (!mOrder && !other.mOrder) {
        appendPieces(other.mPieces);
        return;
    }
    auto order = std::make_shared<std::vector<int>>();
    order->reserve(size_t(size() + other.size()));
    for (qsizetype i = 0; i < size(); ++i)
        order->push_back(int(storedRow(i)));
    const qsizetype base = mRows;
    for (qsizetype i = 0; i < other.size(); ++i)
        order->push_back(int(base + other.storedRow(i)));
    appendPieces(other.mPieces);
    mOrder = std::move(order);
}

// An empty store takes `other` whole; otherwise the rows are copied and `other` is emptied.
void RowStore::append(RowStore &&other)
{
    if (mRows == 0 && !other.isEmpty()) {
        *this = std::move(other);
        return;
    }
    append(std::as_const(other));
    other.clear();
}

// With an order, all pieces are kept and only the order is cut to its first n entries. Without
// one, pieces are copied until n rows are reached: pieces of 100 and 50 rows with n = 120 give the
// first piece plus 20 rows of the second.
RowStore RowStore::first(qsizetype n) const
{
    n = std::clamp<qsizetype>(n, 0, size());
    RowStore out;
    if (mOrder) {
        out = *this;
        out.mOrder = std::make_shared<const std::vector<int>>(mOrder->begin(), mOrder->begin() + n);
        return out;
    }
    for (const Piece &p : mPieces) {
        if (out.mRows >= n)
            break;
        Piece part = p;
        part.count = int(std::min<qsizetype>(p.count, n - out.mRows));
        out.appendPieces({part});
    }
    return out;
}

// Pieces that end at or before `from` are dropped, and the piece spanning it is trimmed. For
// pieces of 100 and 50 rows and from = 120, the first is dropped and the second starts 20 rows
// later with 30 rows.
RowStore RowStore::mid(qsizetype from) const
{
    from = std::clamp<qsizetype>(from, 0, size());
    RowStore out;
    if (mOrder) {
        out = *this;
        out.mOrder = std::make_shared<const std::vector<int>>(mOrder->begin() + from, mOrder->end());
        return out;
    }
    qsizetype start = 0;
    for (const Piece &p : mPieces) {
        const qsizetype end = start + p.count;
        if (end > from) {
            Piece part = p;
            const int skip = int(std::max<qsizetype>(0, from - start));
            part.first += skip;
            part.count -= skip;
            out.appendPieces({part});
        }
        start = end;
    }
    return out;
}

// `order` indexes visible rows, so each entry is translated to a stored row and the result
// composes with an existing order. An existing order {2,0,1} with order {1,2,0} gives stored rows
// {0,1,2}.
RowStore RowStore::ordered(const std::vector<int> &order) const
{
    RowStore out = *this;
    auto stored = std::make_shared<std::vector<int>>(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        (*stored)[i] = int(storedRow(order[i]));
    out.mOrder = std::move(stored);
    return out;
}

// Consecutive pieces over the same block are counted once.
int RowStore::blockCount() const
{
    int blocks = 0;
    const Block *last = nullptr;
    for (const Piece &p : mPieces)
        if (p.block.get() != last) {
            last = p.block.get();
            ++blocks;
        }
    return blocks;
}

qsizetype RowStore::heapBlocks() const
{
    // The list of pieces, their ends and the order.
    qsizetype heap = (mPieces.isEmpty() ? 0 : 2) + (mOrder ? 1 : 0);
    const Block *last = nullptr;
    for (const Piece &p : mPieces) {
        if (p.block.get() == last)
            continue;
        last = p.block.get();
        // The block with its sharing count, its two arrays, its texts; a value of another
        // type may hold one more of its own.
        heap += 2 + (last->tags.capacity() > 0 ? 2 : 0) + (last->text.capacity() > 0 ? 1 : 0)
                + (last->others.isEmpty() ? 0 : 1 + last->others.size());
    }
    return heap;
}
