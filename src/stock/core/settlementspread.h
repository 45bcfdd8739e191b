#pragma once

#include <QList>
#include <QString>

// 计算 of the settlement by amount: an amount paid (or written off) now, spread over the picked
// lines from the top, each line taking its whole payable until the rest fits into one.
namespace SettlementSpread {

// `payablesFen`: the payables of the grid's lines in order, up to the first row without a
// line. Answers the texts for the first rows it fills (row 1 first); rows after those keep
// their values. Nothing when there is no line. An amount beyond every payable leaves its
// excess unallocated: the last line gets its full payable.
QList<QString> spread(const QList<qint64> &payablesFen, qint64 amountFen);

} // namespace SettlementSpread
