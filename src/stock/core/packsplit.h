#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// Splitting packs of one stock row into retail units of another goods item ("商品拆零"): n
// packs of the source row become rate x n units at the source price divided by the rate, at
// the same location, batch, expiry, supplier, entry date and document number.
namespace PackSplit {

inline const QString NoMatch = QStringLiteral("没有符合条件的单据");
inline const QString NoSource = QStringLiteral("请选择拆分商品");
inline const QString NoTarget = QStringLiteral("请选择拆分后的商品");
inline const QString MoreThanBatch = QStringLiteral("请拆分总量不能大于批次量");
inline const QString NoPacks = QStringLiteral("请输入主拆零量");

// A goods lookup: none, one (its id, name and unit) or several (the pick list's rows:
// 编号, 名称, 简码, 规格, 单位, 产地, 数量).
struct GoodsAnswer {
    int count = 0; // 0, 1, or 2 for "two or more"
    qint64 id = 0;
    QString name, unit;
    PickQuery pick;
    DbResult status;
};

// Goods items (categories are not split) the trimmed text stands for: the id when it is a
// whole number, or a short code containing it; all goods items for an empty text. The source
// lookup counts only goods with stock; its pick list shows every match.
GoodsAnswer sourceGoods(const QString &text, const QSqlDatabase &db = QSqlDatabase::database());
GoodsAnswer targetGoods(const QString &text, const QSqlDatabase &db = QSqlDatabase::database());

// The stock rows holding stock of a goods, by expiry: F_GoodsName, F_Goodstyle, F_StoreLoc,
// F_GoodsUnit, F_GoodsArea, F_qty, F_Price, F_GoodsProofNo, F_EndDate, F_JRdate, F_id, F_ksid,
// f_proofno.
PickQuery stockRows(qint64 goodsId);

// The price of one retail unit as it is shown and stored: general number text of price / rate.
QString unitPriceText(double price, double rate);

struct Request {
    qint64 sourceGoods = 0;
    qint64 targetGoods = 0;
    qint64 stockId = 0;   // the source stock row
    int packs = 1;
    double rate = 0;
    QString unitPrice;    // as shown (unitPriceText)
    bool several = false; // "多数量拆零": the kinds 主拆 / 从拆
    QString date;         // yyyy-MM-dd
    QString user;
};

struct Result {
    bool ok = false;
    QString userText; // a refusal the user reads (MoreThanBatch, NoPacks, NoTarget)
    QString reason;   // for the log
    qint64 newStockId = 0;
};

// Why a request cannot be split before anything is read: NoSource without a source goods or
// stock row, NoTarget without a target or with the source as its own target; empty when fine.
QString missingChoice(const Request &request);

// The split, in one transaction: the source row and goods lose n, a new row of the target goods
// holds rate x n, and two ledger rows carry the source row's document number. A source row
// holding fewer than n packs (sold meanwhile) refuses the whole split.
Result split(const Request &request, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace PackSplit
