#pragma once

#include "platform/core/money.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

// One goods item as the counter's lookup finds it.
struct CounterGoods {
    qint64 spid = 0;
    QString name, style, area, unit, shelf;
    double retailPrice = 0;
    double memberPrice = 0;
    double saleLimit = 0; // 0: no limit
    double totalQty = 0;  // goods.F_qty
};

// One stock row at a front location, in the order the counter offers them (default
// location first, then the earliest expiry).
struct FrontStockRow {
    qint64 id = 0;
    QString storeloc, batch, expiry, supplierId, shelfNo, entryDate, remark;
    double qty = 0;
    double price = 0; // purchase price of the batch
};

// The front stock of one goods item.
struct FrontStock {
    double total = 0; // rounded to 2 decimals
    QList<FrontStockRow> rows;
};

// The lines of the open counter ticket, laid out as the counter's line grid shows them:
// 16 text columns, column 0 hidden. Model row r is grid row r + 1 (the grid's title row is
// the header). Every cap, split and total works from the line's own goods and stock rows.
class TicketModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        Hidden = 0, Code = 1, Name, Style, Area, Unit, StoreLoc, Batch, Qty, Price, Amount,
        StockId, Expiry, Supplier, Shelf, Salesperson, ColumnCount
    };

    // What a quantity confirmation did.
    enum class Confirm { Done, CappedBySaleLimit, CappedByFrontStock, Split, NotANumber, Nothing };
    struct ConfirmResult {
        Confirm kind = Confirm::Nothing;
        int lastRow = -1; // the row the caret belongs on afterwards
        QString message;
    };

    // Supplies the front stock of a goods item (the database lookup in the window, a fixture
    // in tests).
    using StockSource = std::function<FrontStock(qint64 spid)>;

    explicit TicketModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static int columnWidth(int column);

    void setStockSource(StockSource source) { mStock = std::move(source); }
    void setMinusStoresFlag(const QString &flag) { mMinusStoresFlag = flag; }
    QString minusStoresFlag() const { return mMinusStoresFlag; }

    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    bool isPresent(int row) const; // the line shows a goods name
    // The line above a row has a goods name (the title row counts as named).
    bool lineAboveNamed(int row) const;

    void appendRow();
    // Removes a line; the rows below move up. The grid's last row is blanked instead.
    void removeLine(int row);
    // Blanks every line and goes back to `rows` empty rows.
    void reset(int rows = 11);

    // Fills a line from a goods item and the first of its front stock rows. False (line left
    // as it was) when the goods has no front stock.
    bool fillLine(int row, const CounterGoods &goods, const FrontStock &stock, bool memberSale,
                  const QString &salesperson);
    // Enter on the quantity: the per-sale limit, the front-stock cap and the batch split.
    ConfirmResult confirmQuantity(int row);
    // A key released in the quantity: the line's amount. NotANumber resets the quantity to "1".
    Confirm recomputeAmount(int row);
    // Moves a line to another of its goods' stock rows (quantity and price stay).
    bool useStockRow(int row, const FrontStockRow &stockRow);

    // Sum of the amounts of the lines that have one.
    double totalAmount() const;
    // Cost of the goods on the ticket: quantity times the purchase price of each line's batch.
    double costTotal() const;

    // Goods, limit, front stock and batch price behind a line.
    qint64 goodsId(int row) const;
    double saleLimit(int row) const;
    double frontStockQty(int row) const;
    double batchCost(int row) const;
    double batchQty(int row) const; // quantity of the line's stock row when it was loaded

    static QString numberText(double v) { return Money::numberText(v); }
    static double round2(double v) { return Money::round2(v); }
    static bool toNumber(const QString &text, double *value) { return Money::toNumber(text, value); }

private:
    struct Line {
        QString cells[ColumnCount];
        qint64 spid = 0;
        double saleLimit = 0;
        double frontStockQty = 0;
        double batchQty = 0;
        double batchCost = 0;
    };

    void setAmount(int row, double qty, double price);
    void emitRow(int row);
    void placeStockRow(Line &line, const FrontStockRow &s) const;

    QList<Line> mLines;
    StockSource mStock;
    QString mMinusStoresFlag;
};
