#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

// The one place where stock changes. Every movement (purchase posting, counter sale and return,
// transfer, split, stocktaking) goes through StockService, which keeps three things together:
// the stock row (singprof), its ledger row (storeacnt) and the goods' total (goods.F_qty), so
// the total always equals the sum of the goods' stock rows.
//
// Every call runs in a Transaction on the service's connection, so it joins the caller's open
// transaction: a failed call makes the caller's commit fail and nothing of it is kept.
// Quantities change by relative updates, so concurrent workstations never lose a movement.
namespace Stock {

// Movement kinds, storeacnt.F_iostyle.
namespace Kind {
inline const QString Receipt = QStringLiteral("进货");        // posting, receipt line
inline const QString PurchaseReturn = QStringLiteral("进退"); // posting, return line
inline const QString Retail = QStringLiteral("零售");         // counter sale; a return is negative
inline const QString Stocktaking = QStringLiteral("盘点");    // counted minus book
inline const QString Transfer = QStringLiteral("调拨");       // once at each location
inline const QString SplitSourceOne = QStringLiteral("主拆零");
inline const QString SplitSource = QStringLiteral("主拆");
inline const QString SplitTargetOne = QStringLiteral("拆零");
inline const QString SplitTarget = QStringLiteral("从拆");
} // namespace Kind

// Every movement changes the goods' total but a transfer, which only moves stock around.
enum class GoodsTotal { Adjust, Keep };

// Whether a movement may take a stock row below zero (the counter may not while the system
// parameter "minusStores" is "0"). The check is part of the update, so two tills selling the
// last units at once cannot both succeed.
enum class Negative { Allow, Refuse };

// A stock row to create (singprof; F_id is the database's).
struct NewStockRow {
    qint64 goodsId = 0;
    QString location;
    double qty = 0;
    double price = 0;
    double money = 0;   // amount at creation; never changes afterwards
    QString batchNo;
    QString expiry;
    qint64 supplierId = 0; // 0: none
    QString entryDate;     // yyyy-MM-dd
    QString shelf;
    QString proofNo;       // the document that created the row
    QString remark;
};

// The ledger row of one movement (storeacnt). Its stock id is always the row moved. goodsId,
// supplierId, batchNo, expiry and location left empty (0) are taken from the stock row; a goodsId
// that is given must be the stock row's goods, or the movement is refused.
struct LedgerRow {
    QString proofNo;
    QString kind;          // one of Kind
    double qty = 0;        // as the kind counts it (see Kind); not necessarily the row's change
    double money = 0;
    QString date;          // yyyy-MM-dd
    qint64 goodsId = 0;
    qint64 supplierId = 0;
    QString batchNo;
    QString expiry;
    QString location;
    // Written by the split only.
    QString remark;
    QString clr;
    qint64 splitGoodsId = 0;
};

// One of several movements made together (StockService::moveRows).
struct Movement {
    qint64 stockId = 0;
    double delta = 0;
    LedgerRow ledger;
};

struct StockResult {
    bool ok = false;
    QString reason;      // why not, for the caller's report
    QString userText;    // why not in the user's words, when a stock row refused it
    qint64 stockId = 0;  // the row created or moved
    bool insufficient = false; // refused: the row holds less than the movement takes
    double shortBy = 0;        // refused for stock: how much more the row would have to hold
    explicit operator bool() const { return ok; }
};

struct PostingResult {
    enum Status {
        Posted,
        AlreadyPosted, // posted before, possibly a moment ago by another workstation
        NotFound,
        NotAudited,
        NotPostable,   // a kind without stock effect (price correction)
        Failed,        // a step failed; nothing of the posting is kept
    };
    Status status = Failed;
    QString reason;
    QString stockInNumber;
    int shortLine = 0;  // a return line its stock row no longer holds: F_index, and by how much
    double shortBy = 0;
    bool ok() const { return status == Posted; }
};

class StockService
{
public:
    explicit StockService(QSqlDatabase db = QSqlDatabase::database());

    // Creates a stock row holding row.qty and its ledger row; the goods' total rises by row.qty
    // unless `goods` is Keep. The result carries the new stock id.
    StockResult createRow(const NewStockRow &row, LedgerRow ledger, GoodsTotal goods = GoodsTotal::Adjust);

    // Changes stock row `stockId` by `delta` (negative takes stock out), appends `ledger` and,
    // unless `goods` is Keep, changes the total of the row's goods by the same delta.
    // With Negative::Refuse a movement that would leave the row below zero is refused
    // (insufficient set in the result) and changes nothing.
    StockResult moveRow(qint64 stockId, double delta, LedgerRow ledger, GoodsTotal goods = GoodsTotal::Adjust,
                        Negative negative = Negative::Allow);

    // Several movements at once, each as moveRow makes it. The stock rows change in the order
    // of their ids and the goods totals after them in the order of the goods ids, whatever the
    // order of `moves`: two workstations moving some of the same rows at the same moment then
    // wait for each other instead of deadlocking. When one movement is refused or fails, the
    // result names its stock row and nothing of the others is kept. `goodsTotals`, when given,
    // receives the total of every goods moved (Adjust only), as it stands afterwards.
    StockResult moveRows(const QList<Movement> &moves, GoodsTotal goods = GoodsTotal::Adjust,
                         Negative negative = Negative::Allow, QHash<qint64, double> *goodsTotals = nullptr);

    // Reads stock row `stockId` on the service's connection (inside the caller's transaction, so
    // it sees the caller's own changes) and gives the fields a row created from it copies:
    // goods, location, price, batch, expiry, supplier, entry date and document number. The
    // caller sets quantity, amount and shelf and overrides what differs. `qty` receives what the
    // row holds now. Not found is a failure.
    StockResult copyOfRow(qint64 stockId, NewStockRow *out, double *qty = nullptr);
    // Sets stock row `stockId` to `counted`: locks the row, reads what it holds now and moves it
    // by counted - present with a "盘点" ledger row (ledger.qty and ledger.money are filled from
    // that difference and `price`) and the goods' total. `present`, when given, receives the
    // quantity the row held, so a sale made after the count was loaded is not undone.
    StockResult countRow(qint64 stockId, double counted, double price, LedgerRow ledger, double *present = nullptr);

    // Posts an audited acceptance (kind 1) or purchase return (kind -1) to stock, with its
    // stock-in record under a number of key "storein". The document's kind decides what a line
    // does: an acceptance line creates a stock row (and its id is written into the line), a
    // return line takes its quantity out of the stock row the line names.
    // The first step marks the document posted only if it is audited and not yet posted, so a
    // document is posted once even when two workstations post it at the same moment.
    // `shelves`: the shelf number of each receipt line by its F_index (empty when missing).
    PostingResult postPurchaseDocument(const QString &proofNo, const QString &currentUser,
                                       const QHash<int, QString> &shelves = {});

    // The workstation's date as the stock tables store it.
    static QString today();

private:
    bool insertLedger(const LedgerRow &ledger, qint64 stockId, QString *error);
    bool insertLedgerRows(const QList<std::pair<LedgerRow, qint64>> &rows, QString *error);
    bool adjustGoods(qint64 goodsId, double delta, QString *error);
    // The movements a return line of `qty` from `stockId` makes: its own row first, then rows of
    // the same goods, batch, supplier and location; `missing` what they all hold too little.
    // A non-empty text is a failure.
    QString returnMovements(qint64 stockId, double qty, const LedgerRow &ledger, QList<Movement> *moves,
                            double *missing);

    QSqlDatabase mDb;
};

} // namespace Stock
