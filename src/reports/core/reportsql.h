#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Pieces the report statements share.
namespace ReportSql {

// SUM of an amount expression in whole fen, each row rounded to the fen first (Dialect::fenRound),
// given back in yuan: the sums come out exact however many rows are added.
QString fenSum(const QString &expr, const QSqlDatabase &db = QSqlDatabase::database());
// The same SUM left in whole fen, for a total that is added up further before it is shown.
QString fenTotal(const QString &expr, const QSqlDatabase &db = QSqlDatabase::database());

// Appends `condition` with `id` bound to it; an id of 0 (none chosen) leaves the query as it is.
void whenSet(PickQuery &q, const QString &condition, qint64 id);

// The first column of every row of a fixed statement, trimmed (the combo boxes' lists).
DbResult readTexts(const QString &sql, QStringList *texts, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace ReportSql
