#pragma once

#include "app/core/pickquery.h"
#include "app/xd.h"
#include "document/documentkind.h"
#include "document/documentsession.h"
#include "document/documentstore.h"

#include <QVariant>
#include <QWidget>

class DocumentLines;
class LineGrid;
class QAbstractButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;

// The window every purchase, stock and quality document shares: header, line grid, total
// pane, toolbar and the browse list of stored documents. A document window lays out its form
// with the usual component names (RzDateTimePicker1, RzLabel4, RzEdit1-4, RzStatusPane1,
// RzToolButton1-12, RzStringGrid1 as a LineGrid, RzProgressBar1), calls attach() after
// setupUi and supplies its DocumentKind; the states, keys, lookups, save, audit, delete,
// print and export are all here.
class DocSheetForm : public QWidget
{
    Q_OBJECT
public:
    DocSheetForm(const DocumentKind &kind, QWidget *parent = nullptr);
    ~DocSheetForm() override;

    const DocumentKind &kind() const { return mKind; }
    DocumentLines *lines() const { return mLines; }
    DocumentSession &session() { return mSession; }
    DocumentStore &store() { return mStore; }

    QString EditMode() const { return mSession.EditMode(); }
    // The statement the pick list opens for this form's modes; set by the lookups.
    PickQuery PickSql;

    // Loads the browse list's current document into the form.
    void listShow();

    // The toolbar.
    void newClick();       // 新增
    void saveClick();      // 保存
    void editClick();      // 编辑
    void auditClick();     // 审核
    void firstClick();     // 最前
    void prevClick();      // 向前
    void nextClick();      // 向后
    void lastClick();      // 最后
    // Moves the browse list to position `pos` and shows that document.
    void showAt(int pos);
    void deleteClick();    // 删除
    void printClick();     // 打印
    void exportClick();    // 导出

    // The lookups (Enter in the header edits and in column 1).
    void buyerLookup();
    void supplierLookup();
    virtual void goodsLookup(int row);

protected:
    // Finds the components by name and opens the browse list.
    void attach();
    // Enter on a focused toolbar button presses it; leaving the grid checks the expiry.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The grid's focus went to the form's own editor of a cell (a drop-down over it): the
    // grid is not being left.
    virtual bool cellEditorOpen() const { return false; }
    // The goods of `row` was shown (a lookup filled it, or a press on it): forms show its data.
    virtual void goodsShown(int row) { Q_UNUSED(row); }
    // Shows the goods of `row` through goodsShown and remembers the line, so that the kind's
    // goods panes can be read again after a save or emptied when the document goes.
    void showGoods(int row);
    // Before the save's question: false stops the save (the form says why) and entry goes on.
    virtual bool saveAllowed() { return true; }
    // The kind's further head fields, kept in the form's own controls: written into the head
    // before a save, shown after a load.
    virtual void headFilled(DocumentHead &head) const { Q_UNUSED(head); }
    virtual void headShown(const DocumentHead &head) { Q_UNUSED(head); }
    // The header and grid became writable (新增, 编辑) or read-only again; entryStarted runs
    // after 新增 and 编辑.
    virtual void writableChanged(bool on) { Q_UNUSED(on); }
    virtual void entryStarted() {}
    // The session's state may have changed (after every action, once the toolbar is set).
    virtual void stateChanged() {}
    // What a text typed in column 1 stands for; the kind's lookup unless the form narrows it.
    virtual LineLookup lookupGoods(const QString &text);
    LineGrid *grid() const { return mGrid; }
    // For kinds whose lines move one stock row: a goods id typed over a line that holds a
    // stock row (in `stockColumn`) empties the rest of the line until the lookup fills it
    // again, so the line never shows one goods while it holds another's row.
    void emptyLineWhenGoodsRetyped(int stockColumn);
    // Line `row` no longer stands for its goods (DocumentLines::dropGoods), nor do the panes.
    void dropGoods(int row);
    QProgressBar *progressBar() const { return mProgress; }
    void applyButtons();
    void showTotal();
    // Shows the print module with document `number` (printing happens outside any transaction).
    void printDocument(const QString &number);
    // 新增 blanked the form.
    virtual void started() {}
    // After the kind's save check and before the save question; false stops the save.
    virtual bool confirmSave(const DocumentHead &head) { Q_UNUSED(head); return true; }
    // May 删除 go on for the shown document? false: nothing happens.
    virtual bool mayDelete() const { return true; }
    // The audit of `number` committed: the kind's print question.
    virtual void afterAudit(const QString &number);
    QLineEdit *supplierEdit() const { return mSupplier; }
    // Sets the supplier as a lookup would (id with its name); id 0 is no supplier: both
    // fields empty, never a "0".
    void setSupplier(qint64 id, const QString &name);

private:
    void navigated(bool moved);
    void reopenAfterSave(const QString &number);
    // A failed save or audit told to the user: a refused line in one box, else the failure text.
    void reportRefusal(const DocResult &r, const QString &failedText);
    void reopenAtLast();
    // Loads the browse list's current document; false when none was shown.
    bool loadCurrent();
    // The goods panes after the lines were replaced: read again for the line they showed when
    // the same document is back and the line still holds that goods, else emptied.
    void refreshGoodsPanes(bool sameDocument);
    void blank();
    void setWritable(bool on);
    void gridEnter(int row, int col);
    void gridTyped(int row, int col);
    void gridDeleteLine(int row);
    void gridPressed(int row, int col);
    void checkExpiryOnLeave();
    DocumentHead headFromForm() const;
    // The pick list's columns a goods row is read from, looked up once per pick, and one row.
    struct PickedColumn {
        QString alias;
        int column;
    };
    static QList<PickedColumn> pickedColumns(Tfxd &dialog);
    static QVariantMap picked(Tfxd &dialog, const QList<PickedColumn> &columns, int pickRow);
    // 编辑, 审核 and 删除 start on the shown document only while it is still unaudited.
    bool reselect();

    const DocumentKind &mKind;
    DocumentStore mStore;
    DocumentSession mSession;
    DocumentLines *mLines;

    QDateEdit *mDate = nullptr;
    QLabel *mNumber = nullptr;
    QLineEdit *mBuyer = nullptr, *mSupplier = nullptr, *mSupplierName = nullptr, *mRemark = nullptr;
    QLabel *mTotal = nullptr;
    QList<QLabel *> mGoodsPanes;
    int mShownRow = 0;                 // the line the goods panes were filled for
    QString mShownGoods;               // and its goods id then
    LineGrid *mGrid = nullptr;
    QProgressBar *mProgress = nullptr;
    QList<QAbstractButton *> mButtons; // RzToolButton1..12
    QVariant mPartnerId;               // the id the supplier lookup filled, with its name

    PickModes::Registration mBuyerMode, mSupplierMode, mGoodsMode;
};
