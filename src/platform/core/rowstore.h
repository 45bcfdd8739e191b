#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <vector>

// The rows of a result held in a few large pieces of memory: rows go in blocks of a few
// thousand, each block one array of fixed-size values, one of their kinds and one buffer for
// all its texts. A QVariant per value and a text of its own per text cell made three years of
// tickets millions of small heap blocks, whose freeing stood the program still (and whose
// tidying by the allocator then held up the next 查询). A value is made a QVariant again when
// it is read, of the type it was read as: numbers stay numbers, dates dates, an SQL NULL stays
// NULL of its type.
//
// A store never changes the blocks it holds, so a copy costs a few pointers and may be read on
// another thread (a sort) while the original goes on. An order (a sort) is a list of row
// numbers over the same blocks.
class RowStore
{
    struct Block;

public:
    // One value as stored, read without making a QVariant (a sort reads a column of a year's
    // rows): its type, whether it is NULL, its text (texts only) or its QVariant.
    struct Cell {
        quint8 tag = 0;
        qint64 bits = 0;
        QStringView text;
        const QVariant *other = nullptr;

        int typeId() const;
        bool isNull() const;
        // A text (or a NULL of type text): `text` holds it.
        bool isText() const;
        QVariant toVariant() const;
    };

    // Builds the rows of one block, value after value.
    class Builder
    {
    public:
        // `rows`: how many rows the block is made for (room is made for them at once).
        explicit Builder(int columns, int rows = 0);
        ~Builder();
        Builder(Builder &&) noexcept;
        Builder &operator=(Builder &&) noexcept;

        // The next value of the row being built.
        void add(const QVariant &value);
        // The row is complete (values not given are of no type).
        void endRow();
        int rowCount() const;
        // The rows built, as a store of one block; the builder starts again, empty.
        RowStore take();

    private:
        void begin();

        int mColumns = 0;
        int mRoom = 0;
        std::unique_ptr<Block> mBlock;
        int mInRow = 0;
    };

    RowStore();
    ~RowStore();
    RowStore(const RowStore &);
    RowStore &operator=(const RowStore &);
    RowStore(RowStore &&) noexcept;
    RowStore &operator=(RowStore &&) noexcept;

    qsizetype size() const { return mOrder ? qsizetype(mOrder->size()) : mRows; }
    bool isEmpty() const { return size() == 0; }
    void clear();

    // Column `column` of row `row`; an invalid QVariant outside the rows or columns.
    QVariant value(int row, int column) const;
    Cell cell(int row, int column) const;
    QVariantList row(int row) const;
    // Row `row`'s values in `columns`, appended to `out` (an export reads a row at a time).
    void appendValues(int row, const QList<int> &columns, QVariantList *out) const;

    // `other`'s rows after these.
    void append(RowStore &&other);
    void append(const RowStore &other);
    // The first `n` rows, and the rows from `from` on.
    RowStore first(qsizetype n) const;
    RowStore mid(qsizetype from) const;
    // The rows in a new order: row i becomes the row that is `order[i]` now (every row once).
    RowStore ordered(const std::vector<int> &order) const;

    // The blocks the rows are held in (each a few large allocations), however many stores
    // share them.
    int blockCount() const;
    // The heap blocks these rows are held in: the blocks' arrays, a text buffer each, the values
    // of other types and the lists that tie them together. A long result is this many, not one
    // per value.
    qsizetype heapBlocks() const;

private:
    // A run of rows of one block.
    struct Piece {
        std::shared_ptr<const Block> block;
        int first = 0;
        int count = 0;
    };
    // Stored row `row`'s block and its row in it.
    std::pair<const Block *, int> locate(qsizetype row) const;
    static Cell cellOf(const Block *block, int row, int column);
    void appendPieces(const QList<Piece> &pieces);
    qsizetype storedRow(qsizetype row) const { return mOrder ? qsizetype((*mOrder)[size_t(row)]) : row; }

    QList<Piece> mPieces;
    QList<qsizetype> mEnds; // the stored rows up to the end of each piece
    qsizetype mRows = 0; // stored rows
    std::shared_ptr<const std::vector<int>> mOrder; // row i is stored row (*mOrder)[i]
};
