#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"
#include "refdata/core/partners.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class DocumentLines;

// Which keys a grid cell takes.
enum class KeyRule {
    Any,           // any text
    Digits,        // 0-9 only
    Decimal,       // digits and one "."
    SignedDecimal, // digits, one "." and one "-"
};

// How a cell's text is stored.
enum class CellType { Text, Integer, Number, Money };

// One grid column of a document kind. Column 0 is the line number, column 1 the goods id and
// column 2 the goods name in every kind.
struct LineColumn {
    QString title;
    int width = 80;
    CellType type = CellType::Text;
    KeyRule keys = KeyRule::Any;
    bool readOnly = false; // keys are dropped: filled by a lookup, a pick or a formula
    bool hidden = false;   // an id the line carries but does not show (stock row, source line)
    bool entry = false;    // the grid shows no permanent cell editor there
    bool emphasis = false; // drawn bold blue under a named row (the figures a user checks)
    QString field;         // the line-table column it is saved to and loaded from; empty: not stored
    QString goodsField;    // on load, taken from the line's goods row instead of the line table
};

// A column as the kinds describe theirs: title, width, what it stores and takes.
inline LineColumn lineColumn(const char *title, int width, CellType type = CellType::Text, KeyRule keys = KeyRule::Any,
                             bool readOnly = false, const char *field = "", const char *goodsField = "")
{
    LineColumn c;
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.type = type;
    c.keys = keys;
    c.readOnly = readOnly;
    c.field = QString::fromLatin1(field);
    c.goodsField = QString::fromLatin1(goodsField);
    return c;
}

// A document's header as the form edits it and the store writes it.
struct DocumentHead {
    QString number;
    QString date;        // yyyy-MM-dd
    QString staff;       // buyer / maker name
    QVariant partnerId;  // null: none
    QString partnerName; // read from the partner row; never stored
    QString remark;
    QString operatorName;
    qint64 totalFen = 0;
    QVariantMap extra;   // the kind's further head columns, by column name
    int checkFlag = 0;
};

// One stored line: F_index and the texts of the kind's columns as the grid holds them.
struct DocumentLine {
    int index = 0;
    QStringList cells;
};

// What a goods lookup answers for a typed text: none, one (its row), or several (the rows
// for the pick list).
struct LineLookup {
    int count = 0;       // 0, 1, or 2 for "two or more"
    QVariantMap row;     // the one row, by the aliases of `pick`
    PickQuery pick;      // every matching row, for the pick list
    DbResult status;     // a failed read answers count 0 with the reason here
};

// A cell a save refuses, with the text telling why.
struct CellProblem {
    QString text;
    int row = 0;
    int col = 0;
};

// One static description per document kind. A document window supplies its kind and little
// else: the store, the line model, the session and the sheet form run every kind from it.
struct DocumentKind {
    QString name;         // window caption ("采购计划")
    QString heading;      // big title ("采购计划表")
    QString rightsCode;   // menu rights code ("B01")

    // Tables and the number.
    QString headTable;    // "buyjhsps"
    QString lineTable;    // "buyjhspm"
    QString numberKey;    // sysid key ("buyspproof")
    QString kindColumn;   // head column telling kinds apart in a shared table ("F_proofflag"); empty: none
    int kindValue = 0;

    // Head columns; an empty name means the kind has no such field.
    QString dateColumn = QStringLiteral("F_date");
    QString staffColumn = QStringLiteral("F_staff");
    QString partnerColumn = QStringLiteral("f_ksid");
    QString totalColumn = QStringLiteral("F_allmoney");
    QString remarkColumn = QStringLiteral("F_remark");
    QString operatorColumn = QStringLiteral("F_operator");
    QStringList extraHeadColumns;
    // The header edits the form finds by name; empty: the kind's form has no such edit.
    QString buyerEdit = QStringLiteral("RzEdit1");
    QString supplierEdit = QStringLiteral("RzEdit2");
    QString supplierNameEdit = QStringLiteral("RzEdit3");
    QString remarkEdit = QStringLiteral("RzEdit4");
    QString totalPane = QStringLiteral("RzStatusPane1"); // the total; empty: none
    // The panes beside the grid that show one line's goods (its stock, its price): emptied
    // when the form is blanked or shows another document, read again when the same document
    // is shown after a save, so no figure outlives what it was read for.
    QStringList goodsPanes;
    bool headFirst = false; // the head row is inserted before the lines
    // RzEdit1-4 are the buyer, supplier and remark edits the form runs; false: the window
    // uses those names for header fields of its own.
    bool headerEdits = true;

    // The line grid.
    QList<LineColumn> columns;
    int initialRows = 12;   // line rows of an empty grid
    bool numberedRows = false; // column 0 shows each row's number, empty rows too
    int wrapColumn = 1;     // Enter here or right of it goes to column 1 of the next row
    int alsoWrapColumn = -1; // a column left of wrapColumn where Enter goes there too; -1: none
    int qtyColumn = -1;
    int priceColumn = -1;
    int amountColumn = -1;  // := qty x price, in fen
    int bookColumn = -1;    // when set, amount := (qty - book) x price (a count against the book)
    int afterPriceColumn = -1; // where Enter in the price column goes; -1: column 1 of the next row
    int afterLookupColumn = -1; // where one goods match puts the caret
    QList<int> requiredColumns{1}; // a grid row becomes a line only when these cells are filled
    bool skipZeroQty = false; // ... and, when set, only when its quantity is not 0
    QList<int> keptOnMatch;        // cells a single goods match keeps when they are filled (a pick overwrites)
    int nonZeroColumn = -1;        // a row whose number here is 0 is no line
    QList<int> numberRequired;     // a line whose cell here is empty fails the save (not dropped)
    // A mouse press on a line cell (not the last row or column) makes it CurrentRow/CurrentCol,
    // as a key press does; false: only keys move them.
    bool pressSetsCurrentRow = false;
    // Leaving the grid from this column of a named line checks it holds an expiry date
    // ("有效期不能为空", "有效期输入格式错误", the caret back in it); -1: no check.
    int expiryLeaveColumn = -1;
    // A save without a supplier ("采购员或供应商不能为空") or without a line (saveFailedText) is
    // refused; the store refuses it too when the kind's storing hook left no line.
    bool partnerAndLineRequired = false;

    // The audit (approval); kinds without one list every sheet in the browse list.
    bool hasAudit = true;
    QString auditDateColumn = QStringLiteral("f_checkdate");
    QString auditManColumn = QStringLiteral("f_checkman");

    // Messages.
    QString saveQuestion;
    QString auditQuestion;
    QString savedText = QStringLiteral("保存成功！！");
    QString saveFailedText = QStringLiteral("保存失败！！");
    QString auditedText = QStringLiteral("审核成功！！");
    QString auditFailedText = QStringLiteral("审核失败！！");
    QString alreadyAuditedText = QStringLiteral("此单据已审核,请退出刷新");
    // After alreadyAuditedText at 编辑, 审核 or 删除 the browse list is read again at its last
    // document; false: it stays empty until a save or an audit reopens it.
    bool reopenWhenAudited = false;
    QString noGoodsText = QStringLiteral("没有符合条件的商品.");
    QString printQuestion = QStringLiteral("确认打印吗?");

    // Pick-list modes of the header lookups and the goods lookup (empty: none).
    QString buyerPickMode;
    QString supplierPickMode;
    QString goodsPickMode;
    // The goods pick list offers "全选": every chosen row fills a line from the current row on.
    bool goodsPickAll = false;
    // ... and its date/number filter, both dates today.
    bool goodsPickFilter = false;
    // The supplier lookup offers only partners whose F_kslx is not 1.
    bool supplierNotKindOne = false;
    // The columns of the supplier pick list.
    Partners::Columns supplierPickColumns = Partners::Columns::TypeAndPostcode;

    // Printing.
    QString reportKey;
    QString printAfterAuditQuestion; // asked after a successful audit; Yes prints the sheet
    bool printModal = false; // the print module blocks the window until it closes
    bool printWhenShown = false; // 打印 is off while nothing stored is shown (empty, entry)
    QString reportOrder; // further sort of the printed lines before F_index ("g.F_drugform"); empty: none
    // 导出 of a grid that holds no goods says this and writes nothing; empty: the grid is
    // written as it stands.
    QString emptyExportText;

    // Hooks for what a kind adds. Each runs on the store's connection; the ones named "in the
    // transaction" run inside the save's or the audit's and fail it by returning a failure.
    struct Hooks {
        // Before anything is written; a non-empty text is shown and the form stays in entry.
        std::function<QString(const DocumentHead &, const DocumentLines &)> saveCheck;
        // Where the cells hold what a save cannot take: a text to show and the cell to put the
        // caret in; an empty text when all are fine. Runs before anything is written.
        std::function<CellProblem(const DocumentLines &)> cellCheck;
        // In the save's transaction, before anything is written: may drop lines and fill
        // cells from the database; the lines it leaves are the ones stored.
        std::function<DbResult(const QSqlDatabase &, const DocumentHead &, QList<DocumentLine> *)> storing;
        // In the save's transaction, after the head and the lines are written.
        std::function<DbResult(const QSqlDatabase &, const DocumentHead &, const QList<DocumentLine> &)> saved;
        // In the audit's transaction, after the head is stamped (stock posting, supplier booking).
        std::function<DbResult(const QSqlDatabase &, const DocumentHead &, const QList<DocumentLine> &)> audited;
        // The goods a text in column 1 stands for.
        std::function<LineLookup(const QString &text, const QSqlDatabase &)> goodsLookup;
        // Instead of goodsLookup when set: the lines' sources a text stands for, which depend on
        // the head (a supplier's stock rows or acceptance lines).
        std::function<LineLookup(const DocumentHead &, const QString &text, const QSqlDatabase &)> sourceLookup;
        // Writes a chosen goods row (the lookup's or the pick list's) into line `row`.
        std::function<void(DocumentLines &, int row, const QVariantMap &goods, const QSqlDatabase &)> fillLine;
    } hooks;

    int columnCount() const { return int(columns.size()); }
    bool isReadOnly(int col) const { return col <= 0 || col >= columns.size() || columns[col].readOnly; }
};

// A kind's one description, made on its first use:
//     const DocumentKind &kind() { return onceMade<make>(); }
template <DocumentKind (*make)()>
const DocumentKind &onceMade()
{
    static const DocumentKind k = make();
    return k;
}
