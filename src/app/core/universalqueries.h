#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QString>
#include <QStringList>

// A stored universal query (tables wncx and wncxmx).
struct QueryDefinition {
    QString name;        // F_name
    QString sql;         // F_sql1: the base SELECT, without WHERE
    QString dateField;   // F_rqzd: "caption?column", empty = no date range
    QString order;       // F_px: appended after the condition
    QString tail;        // F_fz: appended last
    QStringList fieldLines; // wncxmx.F_mx in their order

    // The date field's caption and column.
    QString dateCaption() const;
    QString dateColumn() const;
};

// The definitions of the universal query. Definitions are text anyone with the right may run,
// so a definition is stored and run only when it is one read-only statement and names its
// condition columns plainly; running it goes through ReadOnlyQuery.
class UniversalQueries
{
public:
    // Names of every definition, trimmed, in the order stored.
    static DbResult names(QStringList *out);
    // The definition named `name` (trimmed, letter case ignored); *found false when none.
    static DbResult load(const QString &name, QueryDefinition *out, bool *found);

    // Why the definition cannot be stored or run, or empty.
    static QString check(const QueryDefinition &d);

    enum class SaveOutcome { Saved, Refused, Failed };
    struct SaveResult {
        SaveOutcome outcome = SaveOutcome::Saved;
        QString message;  // for Refused: what the user is told
        DbResult db;      // for Failed
    };
    // Stores `d` in one transaction: a new definition when `loadedName` is empty, else the
    // definition `loadedName` renamed and rewritten, its field lines replaced under the new
    // name. Order and tail texts of an existing definition stay as stored.
    static SaveResult save(const QueryDefinition &d, const QString &loadedName);

    // The statement to run: base SQL, condition, order and tail joined as they always were,
    // with the condition's values bound. Empty text with *error set when it cannot run.
    static PickQuery statement(const QueryDefinition &d, const QString &sqlWhere, const QVariantList &values,
                               QString *error);
};
