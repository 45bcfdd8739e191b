#pragma once

#include "document/documentkind.h"
#include "platform/core/reportdata.h"

#include <QSqlDatabase>
#include <QStringList>

// What a store step came to, and why.
enum class DocStatus {
    Ok,
    NotFound,       // no such document (of this kind)
    AlreadyAudited, // audited (or deleted) meanwhile by another workstation: nothing written
    Invalid,        // a cell does not hold what its column stores: nothing written
    Failed,         // the database refused a step: everything rolled back
};

struct DocResult {
    DocResult() = default;
    DocResult(DocStatus s, QString why = {}, QString no = {}, QString text = {})
        : status(s), reason(std::move(why)), number(std::move(no)), userText(std::move(text))
    {
    }

    DocStatus status = DocStatus::Ok;
    QString reason;  // for the log; for Invalid the column and line at fault
    QString number;  // the saved document's number (drawn by a new save)
    QString userText; // a refusal the user reads before the failure message ("第2行 ...")
    bool ok() const { return status == DocStatus::Ok; }
    explicit operator bool() const { return ok(); }
};

struct Document {
    DocumentHead head;
    QList<DocumentLine> lines; // in F_index order, cells as the grid shows them
};

// The only place with document SQL: every kind is read and written from its description.
// Save, delete and audit are each one transaction; the re-save of an edited document, the
// delete and the audit touch the head only while it is unaudited (f_checkflag = 0) and must
// hit exactly one row.
class DocumentStore
{
public:
    explicit DocumentStore(const DocumentKind &kind, QSqlDatabase db = QSqlDatabase::database());

    // The documents the form may show, by number: unaudited ones of the kind (all sheets of a
    // kind without an audit).
    DbResult browse(QStringList *numbers) const;
    // Head and lines of one document of the kind, audited or not.
    DocResult load(const QString &number, Document *out) const;
    // Ok while the document is still in the browse list, AlreadyAudited otherwise.
    DocResult stillOpen(const QString &number) const;
    // The number the next new save of the kind will draw (the counter is not advanced).
    QString previewNumber() const;

    // Cells that do not hold what their column stores (checked before anything is written);
    // empty when all are fine. *userText, when given, names the line for the user.
    QString invalidCell(const QList<DocumentLine> &lines, QString *userText = nullptr) const;

    // Saves a new document (`replacing` empty: the number is drawn inside the transaction)
    // or replaces the unaudited document `replacing`.
    DocResult save(DocumentHead head, const QList<DocumentLine> &lines, const QString &replacing = QString());
    DocResult remove(const QString &number);
    // Stamps the audit (date, user) and runs the kind's audit hook, in one transaction.
    DocResult audit(const QString &number, const QString &user, const QString &date);

    // Head, lines, partner and goods of one document for its print template, by F_index.
    DbResult reportData(const QString &number, ReportData *out) const;

    QSqlDatabase database() const { return mDb; }

private:
    QString kindCondition(const QString &alias) const;
    DocResult insertHead(const DocumentHead &head) const;
    DocResult insertLines(const QString &number, const QList<DocumentLine> &lines) const;
    DocResult loadIn(const QString &number, Document *out) const;
    // The first line whose goods id names no goods row, refused with its line; Ok when all exist.
    DocResult unknownGoods(const QList<DocumentLine> &lines) const;

    const DocumentKind &mKind;
    QSqlDatabase mDb;
};
