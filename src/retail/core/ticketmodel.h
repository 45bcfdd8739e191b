#pragma once

#include "platform/core/dbresult.h"
#include "platform/core/money.h"
#include "platform/core/numbertext.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One goods item as the counter's lookup finds it.
struct CounterGoods {
    qint64 spid = 0;
    QString name{}, style{}, area{}, unit{}, shelf{};
    double retailPrice = 0;
    double memberPrice = 0;
    double saleLimit = 0; // 0: no limit
    double totalQty = 0;  // goods.F_qty

    // The price a line sells at: the stored price at its fen, so the line shows, stores and
    // multiplies one figure (28.745 stored sells at 28.75).
    double salePrice(bool member) const { return Money::atFen(member ? memberPrice : retailPrice); }
};

// One stock row at a front location, in the order the counter offers them (default
// location first, then the earliest expiry).
struct FrontStockRow {
    qint64 id = 0;
    QString storeloc{}, batch{}, expiry{}, supplierId{}, shelfNo{}, entryDate{}, remark{};
    double qty = 0;
    double price = 0; // purchase price of the batch
};

// The front stock of one goods item.
struct FrontStock {
    double total = 0; // rounded to 2 decimals
    QList<FrontStockRow> rows;
    DbResult status; // a failed read: no rows with the reason here, never "none at the front"
};

// The lines of the open counter ticket, laid out as the counter's line grid shows them:
// 16 columns, column 0 hidden. Model row r is grid row r + 1 (the grid's title row is the
// header). Every cap, split and total works from the line's own goods and stock rows.
// Quantities and prices are held as numbers and amounts in fen; the texts the grid shows are
// made from them (the quantity keeps the text the cashier is typing).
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
    // Places a line handed over as it stands (a recalled or transferred ticket): its own goods,
    // stock row, front stock, quantity, price and amount, without caps or lookups.
    void placeLine(int row, const CounterGoods &goods, const FrontStockRow &stockRow, double frontStockQty,
                   double qty, double price, qint64 amountFen, const QString &salesperson);
    // Enter on the quantity: the per-sale limit, the front-stock cap and the batch split.
    ConfirmResult confirmQuantity(int row);
    // A key released in the quantity: the line's amount. NotANumber resets the quantity to "1".
    Confirm recomputeAmount(int row);
    // Moves a line to another of its goods' stock rows (quantity and price stay).
    bool useStockRow(int row, const FrontStockRow &stockRow);

    // Sum of the amounts of the lines that have one, in fen.
    qint64 totalFen() const;
    // Cost of the goods on the ticket in fen: quantity times the purchase price of each line's
    // batch.
    qint64 costFen() const;

    // The numbers behind a line: its quantity (none while the typed text is not a number),
    // price, amount in fen (none until the line has one) and stock row (0: none).
    std::optional<double> quantity(int row) const;
    std::optional<double> price(int row) const;
    std::optional<qint64> amountFen(int row) const;
    qint64 stockId(int row) const;

    // Goods, limit, front stock and batch price behind a line.
    qint64 goodsId(int row) const;
    double saleLimit(int row) const;
    double frontStockQty(int row) const;
    double batchCost(int row) const;
    double batchQty(int row) const; // quantity of the line's stock row when it was loaded

    // The number helpers of Money, under the names the counter's code knows.
    static QString numberText(double v) { return Money::numberText(v); }
    static double round2(double v) { return Money::round2(v); }
    // A typed quantity or price: a plain number within what a pharmacy sells.
    static bool toNumber(const QString &text, double *value)
    {
        return NumberText::parse(text, value, NumberText::Sign::Any, NumberText::kMaxFigure);
    }

    // What the ticket's lines other than `row` take of a goods item, or of one of its stock
    // rows when `stockId` is not 0.
    double takenByOtherLines(int row, qint64 spid, qint64 stockId = 0) const;
    static QString frontStockMessage();

private:
    struct Line {
        QString cells[ColumnCount]; // the text columns; the number columns below
        QString qtyText;            // as typed, or as a cap or split wrote it
        std::optional<double> qty;  // qtyText as a number
        std::optional<double> price;
        qint64 amountFen = 0;
        bool hasAmount = false;     // shown with two decimals, however it came (typed, recalled)
        qint64 stockId = 0;
        qint64 spid = 0;
        double saleLimit = 0;
        double frontStockQty = 0;
        double batchQty = 0;
        double batchCost = 0;

        void setQty(const QString &text);
        void setQty(double value, const QString &text) { qtyText = text; qty = value; }
        void setAmount(double q, double p);
    };

    QString cellText(const Line &line, int column) const;
    void emitRow(int row);
    void placeStockRow(Line &line, const FrontStockRow &s) const;

    QList<Line> mLines;
    StockSource mStock;
    QString mMinusStoresFlag;
};
