/*
 * A Qt table model of the counter ticket's lines. Each Line keeps the text columns in cells and
 * the quantity, price, amount and stock row as numbers, and cellText makes the shown text from
 * those numbers. Lines are filled whole by fillLine or placeLine and edited cell by cell through
 * setData and setText. confirmQuantity caps a quantity by the sale limit and by front stock, then
 * spreads it over batches it gets from the StockSource; with no source set it never splits. Each
 * change announces its row through dataChanged, and rows are added or removed only inside
 * begin/end pairs.
 */
#include "retail/core/ticketmodel.h"

#include "app/core/session.h"
#include "platform/core/numbertext.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by Column: the two empty titles belong to Hidden and Supplier, which kWidths gives width
// 0.
const char *const kTitles[TicketModel::ColumnCount] = {
    "", "编号", "商品名称", "规格", "产地", "单位", "库区", "生产批号", "数量", "单价", "金额", "库存ID", "有效期", "", "静货架", "销售员"};
const int kWidths[TicketModel::ColumnCount] = {0, 90, 120, 100, 80, 30, 50, 70, 60, 80, 75, 50, 70, 0, 50, 50};

} // namespace

TicketModel::TicketModel(QObject *parent) : QAbstractTableModel(parent)
{
    // A new model opens with 11 empty lines, the same count reset uses by default.
    mLines.resize(11);
}

int TicketModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(mLines.size());
}

int TicketModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TicketModel::data(const QModelIndex &index, int role) const
{
    // Display and edit return the same text, so an editor opens on what the grid shows.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return text(index.row(), index.column());
}

bool TicketModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Every value arrives as a string; setText does the parsing for the number columns.
    setText(index.row(), index.column(), value.toString());
    return true;
}

QVariant TicketModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(kTitles[section]);
    if (orientation == Qt::Vertical)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags TicketModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the code, the quantity and the salesperson are typed; ids and prices come from the
    // lookup, so a line's hidden ids always belong to the goods it shows.
    if (index.column() == Code || index.column() == Qty || index.column() == Salesperson)
        f |= Qt::ItemIsEditable;
    return f;
}

int TicketModel::columnWidth(int column)
{
    return column >= 0 && column < ColumnCount ? kWidths[column] : 0;
}

// The number columns are shown from their numbers: Price is empty until it is set, Amount until
// hasAmount, and a stock id of 0 shows empty. Qty shows the text as typed.
QString TicketModel::cellText(const Line &line, int column) const
{
    switch (column) {
    case Qty: return line.qtyText;
    case Price: return line.price ? Money::numberText(*line.price) : QString();
    case Amount: return line.hasAmount ? Money::text(line.amountFen) : QString();
    case StockId: return line.stockId ? QString::number(line.stockId) : QString();
    default: return line.cells[column];
    }
}

QString TicketModel::text(int row, int column) const
{
    // Out-of-range rows read as empty, so isPresent is false past the last line.
    if (row < 0 || row >= mLines.size() || column < 0 || column >= ColumnCount)
        return QString();
    return cellText(mLines[row], column);
}

void TicketModel::Line::setQty(const QString &text)
{
    qtyText = text;
    double v = 0;
    // The typed text is kept even when it does not parse; qty is then empty, and both
    // recomputeAmount and confirmQuantity check for that.
    qty = toNumber(text, &v) ? std::optional<double>(v) : std::nullopt;
}

void TicketModel::Line::setAmount(double q, double p)
{
    // Marks the line as having an amount, so totalFen counts it from now on.
    amountFen = Money::lineFen(q, p);
    hasAmount = true;
}

void TicketModel::setText(int row, int column, const QString &text)
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return;
    // Writing past the end grows the list one announced row at a time.
    while (row >= mLines.size())
        appendRow();
    Line &line = mLines[row];
    // A line is reset only when it already shows a name and the code differs once trimmed. A code
    // typed on an empty line, or the same code with spaces, keeps the line.
    if (column == Code && text.trimmed() != line.cells[Code].trimmed() && !line.cells[Name].isEmpty()) {
        // A new code replaces the whole line: nothing of the old goods may stay behind it.
        line = Line();
    }
    double number = 0;
    const bool isNumber = Money::toNumber(text, &number);
    switch (column) {
    case Qty: line.setQty(text); break;
    // Price parses with the class's toNumber and its NumberText limits; Amount uses
    // Money::toNumber.
    case Price: line.price = toNumber(text, &number) ? std::optional<double>(number) : std::nullopt; break;
    case Amount:
        // An amount that does not parse clears hasAmount, so the cell shows empty and totalFen
        // skips it.
        line.amountFen = isNumber ? Money::toFen(number) : 0;
        line.hasAmount = isNumber;
        break;
    // Text that is not a number gives 0, which means no stock row.
    case StockId: line.stockId = text.trimmed().toLongLong(); break;
    default: line.cells[column] = text; break;
    }
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
    // A code edit may have reset the whole line, so the whole row is announced.
    if (column == Code)
        emitRow(row);
}

bool TicketModel::isPresent(int row) const
{
    // A line counts as present only once it has a name; a code typed without a lookup does not
    // count.
    return !text(row, Name).isEmpty();
}

bool TicketModel::lineAboveNamed(int row) const
{
    // Row 0 counts as having a named line above it, because above it is the grid's title row.
    return row <= 0 || isPresent(row - 1);
}

void TicketModel::appendRow()
{
    beginInsertRows(QModelIndex(), int(mLines.size()), int(mLines.size()));
    mLines.append(Line());
    endInsertRows();
}

void TicketModel::removeLine(int row)
{
    if (row < 0 || row >= mLines.size())
        return;
    // The list never shrinks when its last row goes: that row is cleared and announced instead.
    if (row == mLines.size() - 1) {
        mLines[row] = Line();
        emitRow(row);
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    mLines.removeAt(row);
    endRemoveRows();
}

void TicketModel::reset(int rows)
{
    beginResetModel();
    mLines.clear();
    mLines.resize(rows);
    endResetModel();
}

void TicketModel::placeStockRow(Line &line, const FrontStockRow &s) const
{
    // Only the stock row's fields change; quantity, price and amount stay, which useStockRow
    // relies on.
    line.cells[StoreLoc] = s.storeloc;
    line.cells[Batch] = s.batch;
    line.stockId = s.id;
    line.cells[Expiry] = s.expiry;
    line.cells[Supplier] = s.supplierId;
    line.batchQty = s.qty;
    line.batchCost = s.price;
}

bool TicketModel::fillLine(int row, const CounterGoods &goods, const FrontStock &stock, bool memberSale,
                           const QString &salesperson)
{
    // When there is no front stock it returns before growing the list, so the line stays as it
    // was.
    if (stock.rows.isEmpty())
        return false;
    while (row >= mLines.size())
        appendRow();
    // A fresh Line, so nothing of the previous goods survives. With quantity 1, the amount is the
    // sale price itself in fen.
    Line line;
    line.spid = goods.spid;
    line.saleLimit = goods.saleLimit;
    line.frontStockQty = Money::round2(stock.total);
    line.cells[Code] = QString::number(goods.spid);
    line.cells[Name] = goods.name;
    line.cells[Style] = goods.style;
    line.cells[Area] = goods.area;
    line.cells[Unit] = goods.unit;
    placeStockRow(line, stock.rows.first());
    line.setQty(1, QStringLiteral("1"));
    const double price = goods.salePrice(memberSale);
    line.price = price;
    line.amountFen = Money::toFen(price);
    line.hasAmount = true;
    line.cells[Shelf] = goods.shelf;
    line.cells[Salesperson] = salesperson;
    mLines[row] = line;
    emitRow(row);
    return true;
}

void TicketModel::placeLine(int row, const CounterGoods &goods, const FrontStockRow &stockRow,
                            double frontStockQty, double qty, double price, qint64 amountFen,
                            const QString &salesperson)
{
    // Unlike fillLine, nothing is checked here: the caller's figures are placed as given.
    while (row >= mLines.size())
        appendRow();
    Line line;
    line.spid = goods.spid;
    line.saleLimit = goods.saleLimit;
    line.frontStockQty = Money::round2(frontStockQty);
    line.cells[Code] = QString::number(goods.spid);
    line.cells[Name] = goods.name;
    line.cells[Style] = goods.style;
    line.cells[Area] = goods.area;
    line.cells[Unit] = goods.unit;
    placeStockRow(line, stockRow);
    // A prescription's share of a stock row per dose (1 of 3 doses) has no end of decimals:
    // four places show it; the line keeps the exact share.
    line.setQty(qty, Money::numberText(std::round(qty * 1e4) / 1e4));
    line.price = price;
    line.amountFen = amountFen;
    line.hasAmount = true;
    line.cells[Shelf] = goods.shelf;
    line.cells[Salesperson] = salesperson;
    mLines[row] = line;
    emitRow(row);
}

TicketModel::Confirm TicketModel::recomputeAmount(int row)
{
    if (row < 0 || row >= mLines.size())
        return Confirm::Nothing;
    Line &line = mLines[row];
    // A lone "-" is left alone so the cashier can go on typing a negative quantity.
    if (line.cells[Code].isEmpty() || line.qtyText.isEmpty() || !line.price || line.qtyText == u"-")
        return Confirm::Nothing;
    if (!line.qty || !Money::fits(*line.qty * *line.price)) {
        line.setQty(1, QStringLiteral("1"));
        emitRow(row);
        return Confirm::NotANumber;
    }
    line.setAmount(*line.qty, *line.price);
    emitRow(row);
    return Confirm::Done;
}

TicketModel::ConfirmResult TicketModel::confirmQuantity(int row)
{
    ConfirmResult result;
    result.lastRow = row;
    // Empty, unnamed or out-of-range lines return Nothing with the caret left on the row.
    if (row < 0 || row >= mLines.size() || mLines[row].cells[Code].isEmpty() || mLines[row].qtyText.isEmpty()
        || !isPresent(row))
        return result;
    Line &line = mLines[row];
    if (!line.qty || !line.price || !Money::fits(*line.qty * *line.price)) {
        line.setQty(1, QStringLiteral("1"));
        emitRow(row);
        result.kind = Confirm::NotANumber;
        result.message = QStringLiteral("输入格式错误");
        return result;
    }
    const double q = *line.qty;
    const double p = *line.price;
    const bool noNegativeStock = !Session::mayStockGoNegative(mMinusStoresFlag);
    // The sale limit is checked before stock, and a capped line is never split. With a limit of 5,
    // typing 8 gives quantity 5 and its amount.
    if (line.saleLimit > 0 && q > line.saleLimit) {
        line.setQty(line.saleLimit, Money::numberText(line.saleLimit));
        line.setAmount(line.saleLimit, p);
        emitRow(row);
        result.kind = Confirm::CappedBySaleLimit;
        result.message = QStringLiteral("零售数量不能大于单笔限售量");
        return result;
    }
    // The other lines of the ticket may already take some of the goods and of its batches.
    const double available = Money::round2(line.frontStockQty - takenByOtherLines(row, line.spid));
    if (noNegativeStock && q > available) {
        const double capped = std::max(0.0, available);
        line.setQty(capped, NumberText::formatted(capped, QStringLiteral("0.00")));
        line.setAmount(capped, p);
        emitRow(row);
        result.kind = Confirm::CappedByFrontStock;
        result.message = frontStockMessage();
        return result;
    }
    line.setAmount(q, p);
    emitRow(row);
    result.kind = Confirm::Done;
    // No split when stock may go negative, when the quantity is a return or zero, or when no stock
    // source is set.
    if (!noNegativeStock || q <= 0 || !mStock)
        return result;

    // The batches in the order they are offered, starting with the line's own and going on
    // with those after it, then those before it; each holds what the other lines leave of it.
    const FrontStock stock = mStock(line.spid);
    QList<FrontStockRow> order;
    qsizetype own = -1;
    for (qsizetype i = 0; i < stock.rows.size(); ++i)
        if (stock.rows[i].id == line.stockId)
            own = i;
    // When the line's stock row is missing from the fresh list, it goes first with its loaded
    // quantity, and the listed rows follow from the first.
    if (own < 0) {
        FrontStockRow kept;
        kept.id = line.stockId;
        kept.qty = line.batchQty;
        order << kept;
    }
    for (qsizetype k = 0; k < stock.rows.size(); ++k)
        order << stock.rows[((own < 0 ? 0 : own) + k) % stock.rows.size()];
    auto freeIn = [&](const FrontStockRow &s) {
        return Money::round2(s.qty - takenByOtherLines(row, line.spid, s.id));
    };
    double remaining = Money::round2(q);
    // When the first batch's free quantity covers the whole quantity, the line stays as confirmed.
    if (remaining <= freeIn(order.first()))
        return result;

    // Spread the quantity, the first part on the confirmed line and a line inserted below it
    // for each further batch.
    const Line confirmed = line;
    // current starts one above the row, so the first batch with anything free lands on the
    // confirmed line itself.
    int current = row - 1;
    for (const FrontStockRow &s : order) {
        if (remaining <= 0)
            break;
        const double free = freeIn(s);
        const double take = std::min(remaining, free);
        // A batch with nothing free uses no row.
        if (take <= 0)
            continue;
        ++current;
        if (current > row) {
            beginInsertRows(QModelIndex(), current, current);
            mLines.insert(current, Line());
            endInsertRows();
            Line &next = mLines[current];
            next.spid = confirmed.spid;
            next.saleLimit = confirmed.saleLimit;
            next.frontStockQty = confirmed.frontStockQty;
            for (int c : {int(Code), int(Name), int(Style), int(Area), int(Unit), int(Shelf), int(Salesperson)})
                next.cells[c] = confirmed.cells[c];
            next.price = p;
        }
        Line &target = mLines[current];
        // The confirmed line keeps its stock row when the batch is its own; every inserted line
        // takes its batch.
        if (s.id != target.stockId || current > row)
            placeStockRow(target, s);
        remaining = Money::round2(remaining - take);
        // A part that empties its batch while quantity still remains shows as a plain number; the
        // last part shows two decimals. Typing 7 over free quantities 3 and 5 gives 3, then
        // "4.00".
        const bool whole = take >= free && remaining > 0;
        target.setQty(take, whole ? Money::numberText(take) : NumberText::formatted(take, QStringLiteral("0.00")));
        target.setAmount(take, p);
        emitRow(current);
    }
    // The caret goes to the last line written, or stays on the row when nothing was inserted.
    result.lastRow = std::max(current, row);
    if (remaining > 0) {
        // The batches hold less than the front-stock sum said: the lines keep what they hold
        // and the cashier is told, rather than selling less without a word.
        result.kind = Confirm::CappedByFrontStock;
        result.message = frontStockMessage();
        return result;
    }
    result.kind = Confirm::Split;
    return result;
}

QString TicketModel::frontStockMessage()
{
    return QStringLiteral("零售数量不能大于零售库存总量");
}

double TicketModel::takenByOtherLines(int row, qint64 spid, qint64 stockId) const
{
    double sum = 0;
    for (int r = 0; r < mLines.size(); ++r) {
        const Line &l = mLines[r];
        // Skips the row itself, other goods, unnamed lines, lines with no number and returns, so a
        // return never frees stock for another line.
        if (r == row || l.spid != spid || l.cells[Name].isEmpty() || !l.qty || *l.qty <= 0)
            continue;
        // A stockId of 0 sums every batch of the goods; any other value sums only that batch.
        if (stockId == 0 || l.stockId == stockId)
            sum += *l.qty;
    }
    return Money::round2(sum);
}

bool TicketModel::useStockRow(int row, const FrontStockRow &stockRow)
{
    // Only a line that shows a goods can change batch.
    if (row < 0 || row >= mLines.size() || !isPresent(row))
        return false;
    placeStockRow(mLines[row], stockRow);
    emitRow(row);
    return true;
}

qint64 TicketModel::totalFen() const
{
    qint64 sum = 0;
    for (const Line &line : mLines)
        if (line.hasAmount)
            sum += line.amountFen;
    return sum;
}

qint64 TicketModel::costFen() const
{
    double sum = 0;
    for (const Line &line : mLines)
        if (line.hasAmount && line.qty)
            sum += *line.qty * line.batchCost;
    return Money::toFen(sum);
}

std::optional<double> TicketModel::quantity(int row) const
{
    // Each accessor gives an empty optional or 0 for a row out of range.
    return row >= 0 && row < mLines.size() ? mLines[row].qty : std::nullopt;
}

std::optional<double> TicketModel::price(int row) const
{
    return row >= 0 && row < mLines.size() ? mLines[row].price : std::nullopt;
}

std::optional<qint64> TicketModel::amountFen(int row) const
{
    if (row < 0 || row >= mLines.size() || !mLines[row].hasAmount)
        return std::nullopt;
    return mLines[row].amountFen;
}

qint64 TicketModel::stockId(int row) const
{
    return row >= 0 && row < mLines.size() ? mLines[row].stockId : 0;
}

qint64 TicketModel::goodsId(int row) const
{
    return row >= 0 && row < mLines.size() ? mLines[row].spid : 0;
}

double TicketModel::saleLimit(int row) const
{
    return row >= 0 && row < mLines.size() ? mLines[row].saleLimit : 0;
}

double TicketModel::frontStockQty(int row) const
{
    return row >= 0 && row < mLines.size() ? mLines[row].frontStockQty : 0;
}

double TicketModel::batchCost(int row) const
{
    return row >= 0 && row < mLines.size() ? mLines[row].batchCost : 0;
}

double TicketModel::batchQty(int row) const
{
    return row >= 0 && row < mLines.size() ? mLines[row].batchQty : 0;
}

void TicketModel::emitRow(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}
