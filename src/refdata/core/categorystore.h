#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The categories of goods (goods rows bz 1 and 2), members (cardp) and staff (departments:
// staff rows with a 2-character number): read, added, renamed and deleted when empty under one
// set of rules.
class CategoryStore
{
public:
    enum class Kind { Goods, Member, Staff };

    enum class Outcome {
        Done,
        Duplicate, // add: the code is taken (checked again as the row is written)
        Missing,   // rename: no such category any more (another workstation deleted it)
        NotEmpty,  // delete: the category holds sub-categories, goods or members
        Failed,    // the database refused; `db.reason` says why
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        DbResult db;
        bool done() const { return outcome == Outcome::Done; }
    };

    struct Category {
        QString code;
        QString name;
    };

    explicit CategoryStore(Kind kind, QSqlDatabase db = QSqlDatabase::database());

    // level: goods 1 (top category) or 2 (sub-category); ignored for members and staff.
    // The stored name, trimmed; empty when there is none.
    QString name(const QString &code, int level = 1) const;
    // Whether any row of the kind's table already has this code (goods: any goods row).
    bool codeTaken(const QString &code) const;

    // The name is stored trimmed; a blank name is refused (Failed) without touching the table.
    Result add(const QString &code, const QString &name, int level = 1);
    Result rename(const QString &code, const QString &name, int level = 1);

    // Whether the category holds anything (asked before the user is asked to confirm).
    Result checkEmpty(const QString &code, int level = 1) const;
    // Deletes the category only if it is still empty when the row goes: what another
    // workstation filed under it meanwhile keeps its category.
    Result removeIfEmpty(const QString &code, int level = 1);

    // Member categories and departments in code order (goods: GoodsCatalogue::categoryTree).
    QList<Category> list() const;

private:
    QString contentsCondition(int level) const;
    QVariantList contentsValues(const QString &code, int level) const;

    Kind mKind;
    QSqlDatabase mDb;
};
