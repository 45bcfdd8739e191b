#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QSqlQuery;

// The rows a report prints: column names and one list of values per row, in column order.
// Windows that print fill it directly or take it from a query or a grid's model; the print
// module keeps its own copy, so the source may change or go away while the module is open.
struct ReportData {
    QStringList columns;
    QList<QVariantList> rows;
    // A second name for each column, in column order (a grid's titles beside its field names),
    // or empty. A template reads a column under either name; where a title equals another
    // column's name, the column's own name wins.
    QStringList titles{};

    // Every row of an executed SELECT (the query must not be forward-only); the query is left
    // on its last row.
    static ReportData fromQuery(QSqlQuery &query);
    // Every row of a model, with the horizontal header titles as column names; a model that
    // fetches lazily (QSqlQueryModel) is fetched to the end first.
    static ReportData fromModel(QAbstractItemModel &model);
};

// Reads every row a lazily fetching model (QSqlQueryModel) has not read yet. A Qt SQL model that
// never ran a statement says it can fetch more yet never reads a row, so reading stops at the
// first fetch that brings none. `afterEach` (when given) is asked after each fetch; false from it
// stops the reading, and the result is then false.
bool fetchAllRows(QAbstractItemModel &model, const std::function<bool()> &afterEach = {});
