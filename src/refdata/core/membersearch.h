#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>

// Members (table hyzl) by what a user typed: the card number, name, phones, card label, post
// code or remark containing the trimmed text, letter case ignored; every member for an empty
// text. The counter and the member window search alike, except that the counter (active
// cards) takes a card number only when it equals the text.
namespace MemberSearch {

enum class Scope {
    All,         // every member, whatever the card's state
    ActiveCards, // cards in use (userflag '0'), as the counter sells to
};

struct Found {
    QString cardNo;
    QString name;
    double spent = 0; // xfje
};

// None, one (then `member`), or several (count 2); reads at most two rows.
struct Answer {
    int count = 0;
    Found member;
    DbResult status; // a failed read: count 0 with the reason here, never "no member"
};

Answer find(const QString &text, Scope scope, const QSqlDatabase &db = QSqlDatabase::database());

// SELECT `columns` FROM hyzl for the same members, ordered by `orderBy` (empty: no order).
PickQuery pick(const QString &text, Scope scope, const QString &columns, const QString &orderBy = QString(),
               const QSqlDatabase &db = QSqlDatabase::database());

// The pick list's member columns where a sale or a transfer picks a member: 编号 (card), 名称,
// 卡号, 地址, 邮政编码, 电话, 消费金额.
QString salePickColumns();

} // namespace MemberSearch
