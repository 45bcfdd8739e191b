/*
 * Holds a document's line grid as rows of cell strings, one string per column of the DocumentKind,
 * and serves them to a QTableView as a model the view cannot edit. The class's own API counts rows
 * from 1, with row 0 reading as the column titles, while model indexes count from 0. Cells change
 * through setText, through the typing calls, which check the key rules and the named-row rule, and
 * through clear, setLines, removeLine and dropGoods. recomputeAmount derives the amount and
 * totalChanged reports the total. While mBulk is above zero, change signals are held back until
 * endBulk sends one for the whole grid.
 */
#include "document/documentlines.h"

#include "platform/core/money.h"
#include "platform/core/numbertext.h"

#include <QColor>
#include <QFont>

DocumentLines::DocumentLines(const DocumentKind &kind, QObject *parent)
    : QAbstractTableModel(parent), mKind(kind)
{
    // There is always at least one row, so an empty grid still has a row to type into even when
    // initialRows is 0.
    for (int i = 0; i < qMax(1, kind.initialRows); ++i)
        mRows.append(QStringList(QList<QString>(kind.columnCount())));
}

int DocumentLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mRows.size());
}

int DocumentLines::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mKind.columnCount();
}

QVariant DocumentLines::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // With numberedRows set, column 0 shows the grid row number, empty rows too, instead of any
    // stored F_index.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.column() == 0 && mKind.numberedRows)
        return index.row() + 1;
    // Display goes through shownText with the row shifted to 1-based.
    if (role == Qt::DisplayRole)
        return shownText(index.row() + 1, index.column());
    if (role == Qt::EditRole)
        return mRows[index.row()][index.column()];
    const LineColumn &c = mKind.columns[index.column()];
    if (role == Qt::TextAlignmentRole && c.type != CellType::Text)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Emphasis is drawn on the first row and under any row whose name (column 2) is filled, the
    // same rows mayEnter opens to keys.
    if ((role == Qt::FontRole || role == Qt::ForegroundRole) && c.emphasis
        && (index.row() == 0 || !mRows[index.row() - 1][2].trimmed().isEmpty())) {
        if (role == Qt::ForegroundRole)
            return QColor(Qt::blue);
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant DocumentLines::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < mKind.columnCount() ? mKind.columns[section].title : QVariant();
    return section + 1;
}

Qt::ItemFlags DocumentLines::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // There is no ItemIsEditable, so the view never opens its own editor and every change passes
    // through this class's checks.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Rows are 1-based here: valid rows run from 1 to mRows.size().
bool DocumentLines::inRange(int row, int col) const
{
    return row >= 1 && row <= mRows.size() && col >= 0 && col < mKind.columnCount();
}

void DocumentLines::emitRow(int row)
{
    // Inside a bulk change, the signal is left to endBulk's single whole-grid signal.
    if (mBulk > 0)
        return;
    emit dataChanged(index(row - 1, 0), index(row - 1, mKind.columnCount() - 1));
}

QString DocumentLines::text(int row, int col) const
{
    // Row 0 reads as the title row, so text(0, c) is column c's title. Any other cell out of range
    // reads as empty.
    if (row == 0 && col >= 0 && col < mKind.columnCount())
        return mKind.columns[col].title;
    return inRange(row, col) ? mRows[row - 1][col] : QString();
}

QString DocumentLines::shownText(int row, int col) const
{
    const QString held = text(row, col);
    // Only money cells of real rows are reformatted. The cell being typed shows exactly its keys,
    // and text that does not parse as fen is shown as held.
    if (row < 1 || col < 0 || col >= mKind.columnCount() || mKind.columns[col].type != CellType::Money
        || mTyping == QPoint(col, row))
        return held;
    qint64 fen = 0;
    if (!NumberText::parseFen(held, &fen))
        return held;
    return Money::text(fen);
}

void DocumentLines::endTyping()
{
    const QPoint was = mTyping;
    mTyping = QPoint(-1, -1);
    if (!inRange(was.y(), was.x()))
        return;
    // A money figure typed beyond the fen is rounded once, here, so the cell holds the figure
    // it shows, stores and works its amount out from.
    const QString typed = text(was.y(), was.x()).trimmed();
    const qsizetype point = typed.indexOf(u'.');
    qint64 fen = 0;
    // Only more than two digits after the point are rounded. For 1.005 the point is at 1 and the
    // size is 5, and 5 - 1 = 4 > 3, so the cell is rewritten to Money::text of its fen. 1.5 gives
    // 2 and is only redrawn, now through shownText.
    if (mKind.columns[was.x()].type == CellType::Money && point >= 0 && typed.size() - point > 3
        && NumberText::parseFen(typed, &fen)) {
        setText(was.y(), was.x(), Money::text(fen));
        return;
    }
    if (mBulk == 0) {
        const QModelIndex i = index(was.y() - 1, was.x());
        emit dataChanged(i, i);
    }
}

void DocumentLines::setText(int row, int col, const QString &text)
{
    // Writing the text a cell already holds changes nothing and sends no signal.
    if (!inRange(row, col) || mRows[row - 1][col] == text)
        return;
    mRows[row - 1][col] = text;
    if (mBulk > 0)
        return;
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i);
    // The row below takes keys, and is drawn so, only under a named row.
    if (col == 2 && row < mRows.size())
        emitRow(row + 1);
}

void DocumentLines::endBulk()
{
    // Only the call that brings mBulk to 0 sends the signals. A stray call at 0 does nothing
    // instead of driving the counter negative.
    if (mBulk == 0 || --mBulk > 0)
        return;
    if (!mRows.isEmpty())
        emit dataChanged(index(0, 0), index(int(mRows.size()) - 1, mKind.columnCount() - 1));
    emit totalChanged(totalFen());
}

void DocumentLines::clear()
{
    // Texts are cleared but the row count is kept. The typing mark is reset so no cell stays shown
    // raw.
    mTyping = QPoint(-1, -1);
    for (QStringList &r : mRows)
        for (QString &c : r)
            c.clear();
    if (!mRows.isEmpty())
        emit dataChanged(index(0, 0), index(int(mRows.size()) - 1, mKind.columnCount() - 1));
    emit totalChanged(0);
}

void DocumentLines::ensureRows(int rows)
{
    if (rows <= mRows.size())
        return;
    // Rows are only ever added here; a smaller count leaves the grid as it is.
    beginInsertRows({}, int(mRows.size()), rows - 1);
    while (mRows.size() < rows)
        mRows.append(QStringList(QList<QString>(mKind.columnCount())));
    endInsertRows();
}

void DocumentLines::setLines(const QList<DocumentLine> &lines)
{
    // clear runs first, so rows below the new lines come out blank. With 12 rows, 12 lines grow
    // the grid to 13, and 5 lines leave it at 12.
    clear();
    // One spare row under the lines, so the next line can be typed at once.
    if (lines.size() >= mRows.size())
        ensureRows(int(lines.size()) + 1);
    for (int i = 0; i < lines.size(); ++i) {
        // Lines are placed in list order from row 1. Each is padded or cut to the column count,
        // and column 0 takes its stored index.
        QStringList cells = lines[i].cells;
        while (cells.size() < mKind.columnCount())
            cells.append(QString());
        cells = cells.mid(0, mKind.columnCount());
        cells[0] = QString::number(lines[i].index);
        mRows[i] = cells;
    }
    if (!mRows.isEmpty())
        emit dataChanged(index(0, 0), index(int(mRows.size()) - 1, mKind.columnCount() - 1));
    emit totalChanged(totalFen());
}

bool DocumentLines::mayEnter(int row, int col) const
{
    if (!inRange(row, col) || mKind.isReadOnly(col))
        return false;
    // Only under a named row: row 1 counts as named, the title row being above it.
    return row == 1 || !text(row - 1, 2).trimmed().isEmpty();
}

bool DocumentLines::mayType(int row, int col, QChar ch, const QString &current) const
{
    if (!mayEnter(row, col))
        return false;
    switch (mKind.columns[col].keys) {
    case KeyRule::Any:
        return ch.isPrint();
    case KeyRule::Digits:
        // isDigit also accepts digits of other scripts; the ASCII test keeps the cell parseable as
        // a number.
        return ch.isDigit() && ch.unicode() < 128;
    case KeyRule::SignedDecimal:
        // One minus, wherever it is typed ("1-" is finished as "-1" by moving the caret).
        if (ch == u'-')
            return !current.contains(u'-');
        [[fallthrough]];
    case KeyRule::Decimal:
        // A second point is refused wherever it would go. current is the text before the key, or
        // empty when replacing.
        if (ch == u'.')
            return !current.contains(u'.');
        return ch.isDigit() && ch.unicode() < 128;
    }
    return false;
}

bool DocumentLines::typeKey(int row, int col, QChar ch, bool replace)
{
    const QString current = replace ? QString() : text(row, col);
    if (!mayType(row, col, ch, current))
        return false;
    // The typing mark makes shownText show this cell raw until endTyping.
    mTyping = QPoint(col, row);
    setText(row, col, current + ch);
    return true;
}

bool DocumentLines::typeText(int row, int col, const QString &typed, bool replace)
{
    bool any = false;
    for (const QChar ch : typed) {
        // Only the first accepted character replaces. With replace set, typing x5 into a Decimal
        // cell drops x, the 5 replaces the old text, and later characters append.
        if (typeKey(row, col, ch, replace && !any))
            any = true;
    }
    return any;
}

bool DocumentLines::backspace(int row, int col)
{
    if (!mayEnter(row, col))
        return false;
    const QString current = text(row, col);
    if (current.isEmpty())
        return false;
    mTyping = QPoint(col, row);
    setText(row, col, current.left(current.size() - 1));
    return true;
}

QPoint DocumentLines::enterTarget(int row, int col)
{
    auto nextRow = [this, row] {
        // Enter on the last row adds a row first, so the target below always exists.
        if (row >= mRows.size())
            ensureRows(row + 1);
        return QPoint(1, row + 1);
    };
    // Wrap columns are tested first, then the price column's own target, then the next visible
    // column. From column 3 with column 4 hidden, Enter goes to 5; past the last visible column it
    // goes to column 1 of the next row.
    if (col >= mKind.wrapColumn || col == mKind.alsoWrapColumn)
        return nextRow();
    if (col == mKind.priceColumn && mKind.priceColumn >= 0)
        return mKind.afterPriceColumn >= 0 ? QPoint(mKind.afterPriceColumn, row) : nextRow();
    int next = col + 1;
    while (next < mKind.columnCount() && mKind.columns[next].hidden)
        ++next;
    if (next >= mKind.columnCount())
        return nextRow();
    return QPoint(next, row);
}

void DocumentLines::removeLine(int row)
{
    if (row < 1 || row > mRows.size())
        return;
    mTyping = QPoint(-1, -1);
    if (row == mRows.size()) {
        // The last row is only blanked, so the grid never loses its spare row.
        for (QString &c : mRows[row - 1])
            c.clear();
        emitRow(row);
    } else {
        // A middle row is removed outright and the rows below move up one.
        beginRemoveRows({}, row - 1, row - 1);
        mRows.removeAt(row - 1);
        endRemoveRows();
    }
    emit totalChanged(totalFen());
}

QString DocumentLines::numberText(double v)
{
    return NumberText::plain(v);
}

namespace {

// A null of the column's type, so an empty numeric cell is stored as a typed NULL rather than as
// empty text.
QVariant nullOf(CellType type)
{
    switch (type) {
    case CellType::Text:
        return QVariant(QMetaType::fromType<QString>());
    case CellType::Integer:
        return QVariant(QMetaType::fromType<qlonglong>());
    case CellType::Number:
    case CellType::Money:
        return QVariant(QMetaType::fromType<double>());
    }
    return {};
}

} // namespace

bool DocumentLines::cellValue(const DocumentKind &kind, int col, const QString &raw, QVariant *out)
{
    if (col < 0 || col >= kind.columnCount())
        return false;
    const LineColumn &c = kind.columns[col];
    const QString t = raw.trimmed();
    // Text cells keep their raw, untrimmed text; only the other types are trimmed before parsing.
    if (c.type == CellType::Text) {
        *out = raw;
        return true;
    }
    if (t.isEmpty()) {
        *out = nullOf(c.type);
        return true;
    }
    if (c.type == CellType::Integer) {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        *out = v;
        return ok;
    }
    // Stored lines may hold a sign the keys would not take (returns, counts against the book).
    const bool figure = col == kind.qtyColumn || col == kind.priceColumn || col == kind.bookColumn
        || c.type == CellType::Number;
    // Quantity, price, book and Number cells are limited to kMaxFigure, other money cells to
    // kMaxAmount, and either sign is accepted. A money value is then held at the fen through
    // Money::atFen.
    double v = 0;
    if (!NumberText::parse(t, &v, NumberText::Sign::Any, figure ? NumberText::kMaxFigure : NumberText::kMaxAmount))
        return false;
    *out = c.type == CellType::Money ? Money::atFen(v) : v;
    return true;
}

CellProblem DocumentLines::badNumber() const
{
    QList<DocumentLine> rows;
    // Only rows with a goods id are checked, each numbered by its grid row so the caret can return
    // to it.
    for (int i = 0; i < mRows.size(); ++i)
        if (!mRows[i][1].trimmed().isEmpty())
            rows.append(DocumentLine{i + 1, mRows[i]});
    return badNumber(mKind, rows);
}

CellProblem DocumentLines::badNumber(const DocumentKind &k, const QList<DocumentLine> &lines)
{
    const QString message = QStringLiteral("输入格式错误");
    for (const DocumentLine &line : lines) {
        for (int c = 1; c < k.columnCount(); ++c) {
            QVariant v;
            // Cells without a field are not stored and so are not checked; the first bad cell
            // wins.
            if (!k.columns[c].field.isEmpty() && !cellValue(k, c, line.cells.value(c), &v))
                return {message, line.index, c};
        }
        if (k.amountColumn >= 0 && k.qtyColumn >= 0 && k.priceColumn >= 0) {
            double qty = 0, price = 0, book = 0;
            const bool numbers = NumberText::parse(line.cells.value(k.qtyColumn), &qty)
                && NumberText::parse(line.cells.value(k.priceColumn), &price)
                && (k.bookColumn < 0 || NumberText::parse(line.cells.value(k.bookColumn), &book));
            // An amount (qty - book) x price too big for Money puts the caret in the quantity
            // cell.
            if (numbers && !Money::fits((qty - book) * price))
                return {message, line.index, k.qtyColumn};
        }
    }
    return {};
}

QString DocumentLines::fenText(qint64 fen)
{
    return numberText(Money::fromFen(fen));
}

bool DocumentLines::recomputeAmount(int row)
{
    const DocumentKind &k = mKind;
    if (k.amountColumn < 0 || k.qtyColumn < 0 || k.priceColumn < 0 || !inRange(row, k.amountColumn))
        return false;
    // A line without its goods (no code, or no goods its lookup found) has no amount.
    if (text(row, 1).trimmed().isEmpty() || text(row, 2).trimmed().isEmpty()) {
        if (!text(row, k.amountColumn).isEmpty()) {
            setText(row, k.amountColumn, QString());
            emit totalChanged(totalFen());
        }
        return false;
    }
    // A count not typed yet leaves the line's starting amount.
    if (k.bookColumn >= 0 && text(row, k.qtyColumn).trimmed().isEmpty())
        return false;
    double qty = 0, price = 0, book = 0;
    const bool qOk = NumberText::parse(text(row, k.qtyColumn), &qty);
    const bool pOk = NumberText::parse(text(row, k.priceColumn), &price);
    // A money price counts at the fen it shows and is stored at, however it was typed.
    if (pOk && k.columns[k.priceColumn].type == CellType::Money)
        price = Money::atFen(price);
    const bool bOk = k.bookColumn < 0 || NumberText::parse(text(row, k.bookColumn), &book);
    if (!qOk || !pOk || !bOk || !Money::fits((qty - book) * price)) {
        // A quantity or price taken back, or beyond any a pharmacy handles, leaves no amount,
        // so the row is not saved half-typed and the total never wraps round.
        if (!text(row, k.amountColumn).isEmpty()) {
            setText(row, k.amountColumn, QString());
            emit totalChanged(totalFen());
        }
        return false;
    }
    // For example, qty 10, book 8 and price 2.5 give (10 - 8) x 2.5 = 5, which is turned into fen
    // and written back as text.
    setText(row, k.amountColumn, fenText(Money::toFen((qty - book) * price)));
    emit totalChanged(totalFen());
    return true;
}

qint64 DocumentLines::totalFen() const
{
    if (mKind.amountColumn < 0)
        return 0;
    qint64 sum = 0;
    for (int row = 1; row <= mRows.size(); ++row) {
        double v = 0;
        // Only kept lines count, so the amount of a row that is no line stays out of the total.
        // The amounts are summed as fen.
        if (isKept(row) && NumberText::parse(mRows[row - 1][mKind.amountColumn], &v, NumberText::Sign::Any, NumberText::kMaxAmount))
            sum += Money::toFen(v);
    }
    return sum;
}

void DocumentLines::dropGoods(int row)
{
    if (!inRange(row, 1))
        return;
    // Columns 0 and 1 (index and typed code) stay, as do the keptOnMatch cells; every other cell
    // is blanked.
    for (int c = 2; c < mKind.columnCount(); ++c)
        if (!mKind.keptOnMatch.contains(c))
            setText(row, c, QString());
    emit totalChanged(totalFen());
}

bool DocumentLines::isKept(int row) const
{
    if (row < 1 || row > mRows.size())
        return false;
    const QStringList &r = mRows[row - 1];
    // A required column index outside the grid makes no row kept.
    for (int c : mKind.requiredColumns)
        if (c < 0 || c >= mKind.columnCount() || r[c].trimmed().isEmpty())
            return false;
    // A quantity that reads as no number at all is no line either; one that reads as a
    // number out of range stays, for the save to refuse.
    if (mKind.skipZeroQty && mKind.qtyColumn >= 0 && r[mKind.qtyColumn].trimmed().toDouble() == 0)
        return false;
    // The test nonZeroColumn > 0 excludes column 0. v starts at 1, so a cell that does not parse
    // keeps the row and only a parsed 0 drops it.
    if (mKind.nonZeroColumn > 0 && mKind.nonZeroColumn < mKind.columnCount()) {
        double v = 1;
        if (NumberText::parse(r[mKind.nonZeroColumn], &v) && v == 0)
            return false;
    }
    return true;
}

QList<DocumentLine> DocumentLines::keptLines() const
{
    QList<DocumentLine> lines;
    // index is the grid row, not a renumbered count: lines on rows 1 and 3 keep indexes 1 and 3.
    for (int i = 0; i < mRows.size(); ++i)
        if (isKept(i + 1))
            lines.append(DocumentLine{i + 1, mRows[i]});
    return lines;
}
