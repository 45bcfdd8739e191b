/*
 * Drives one document sheet window. attach() binds the designer's widgets by object name, wires
 * the twelve toolbar buttons to their actions, and wires the header edits, grid and pick-list
 * modes to the lookups; it then loads the browse list into the session and shows its current
 * document. The DocumentSession decides whether the sheet is in entry and which buttons are
 * enabled, and every action ends by asking it again through applyButtons(). DocumentLines holds
 * the grid's rows, which the store saves and loads under a document number. A lookup either fills
 * its field from a single match or sets PickSql and opens a Tfxd dialog, which writes back through
 * the modes registered in attach().
 */
#include "app/docsheetform.h"

#include "app/core/session.h"
#include "app/dataset.h"
#include "app/excelexport.h"
#include "app/linegrid.h"
#include "app/pdy.h"
#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "platform/dbfailure.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/core/partners.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QKeyEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace {

// Object names of the designer's toolbar buttons. A position here is also the index into mButtons,
// into the actions list in attach() and into kButtonRoles, so all of them must keep the same
// order.
const char *const kButtonNames[] = {"RzToolButton1", "RzToolButton2", "RzToolButton3", "RzToolButton4",
                                    "RzToolButton5", "RzToolButton6", "RzToolButton7", "RzToolButton8",
                                    "RzToolButton9", "RzToolButton10", "RzToolButton11", "RzToolButton12"};

// Which session button each toolbar button is, in the order of kButtonNames.
const DocumentSession::Button kButtonRoles[] = {
    DocumentSession::New,  DocumentSession::Save, DocumentSession::Edit,   DocumentSession::Audit,
    DocumentSession::First, DocumentSession::Prev, DocumentSession::Next,  DocumentSession::Last,
    DocumentSession::Exit, DocumentSession::Delete, DocumentSession::Print, DocumentSession::Export};

// Shown when a buyer, supplier or goods-free lookup finds no match at all.
const QString kNoMatch = QStringLiteral("没有符合条件的单据");

} // namespace

// The kind also builds the store, the session (from its audit and print-when-shown flags) and the
// lines model, which this widget parents. No child widget is looked up until attach().
DocSheetForm::DocSheetForm(const DocumentKind &kind, QWidget *parent)
    : QWidget(parent), mKind(kind), mStore(kind), mSession(kind.hasAudit, kind.printWhenShown), mLines(new DocumentLines(kind, this))
{
}

DocSheetForm::~DocSheetForm() = default;

// Must run once the designer's children exist, since every widget is found by object name. A
// widget that is missing stays null, and most later uses check for that.
void DocSheetForm::attach()
{
    mDate = findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"));
    mNumber = findChild<QLabel *>(QStringLiteral("RzLabel4"));
    // An empty name in the kind means the form has no such edit.
    auto edit = [this](const QString &name) { return name.isEmpty() ? nullptr : findChild<QLineEdit *>(name); };
    if (mKind.headerEdits) {
        mBuyer = edit(mKind.buyerEdit);
        mSupplier = edit(mKind.supplierEdit);
        mSupplierName = edit(mKind.supplierNameEdit);
        mRemark = edit(mKind.remarkEdit);
    }
    mTotal = mKind.totalPane.isEmpty() ? nullptr : findChild<QLabel *>(mKind.totalPane);
    for (const QString &name : mKind.goodsPanes)
        if (auto *pane = findChild<QLabel *>(name))
            mGoodsPanes.append(pane);
    mGrid = findChild<LineGrid *>(QStringLiteral("RzStringGrid1"));
    mProgress = findChild<QProgressBar *>(QStringLiteral("RzProgressBar1"));
    // A missing button still takes its slot as null, so the indexes stay aligned with
    // kButtonRoles.
    for (const char *name : kButtonNames)
        mButtons.append(findChild<QAbstractButton *>(QString::fromLatin1(name)));

    // Indexed like kButtonNames; the Exit slot simply closes the window.
    const std::function<void()> actions[] = {
        [this] { newClick(); },   [this] { saveClick(); },  [this] { editClick(); },   [this] { auditClick(); },
        [this] { firstClick(); }, [this] { prevClick(); },  [this] { nextClick(); },   [this] { lastClick(); },
        [this] { close(); },      [this] { deleteClick(); }, [this] { printClick(); }, [this] { exportClick(); }};
    for (int i = 0; i < mButtons.size(); ++i)
        if (mButtons[i]) {
            connect(mButtons[i], &QAbstractButton::clicked, this, actions[i]);
            // The filter turns Return or Enter on a focused toolbar button into its click (see
            // eventFilter).
            mButtons[i]->installEventFilter(this);
        }

    if (mDate) {
        // The same yyyy-MM-dd shape that heads are stored and loaded with.
        mDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        mDate->setDate(QDate::currentDate());
    }
    if (mSupplierName)
        mSupplierName->setReadOnly(true);
    if (mBuyer)
        connect(mBuyer, &QLineEdit::returnPressed, this, &DocSheetForm::buyerLookup);
    if (mSupplier) {
        connect(mSupplier, &QLineEdit::returnPressed, this, &DocSheetForm::supplierLookup);
        // An id counts only with the name its lookup filled.
        connect(mSupplier, &QLineEdit::textEdited, this, [this] {
            mPartnerId = QVariant();
            if (mSupplierName)
                mSupplierName->clear();
        });
    }
    if (mRemark)
        connect(mRemark, &QLineEdit::returnPressed, this, [this] {
            if (mGrid) {
                mGrid->setFocus();
                mGrid->setCell(1, 1);
            }
        });
    if (mGrid) {
        mGrid->setLines(mLines);
        connect(mGrid, &LineGrid::enterPressed, this, &DocSheetForm::gridEnter);
        connect(mGrid, &LineGrid::cellTyped, this, &DocSheetForm::gridTyped);
        connect(mGrid, &LineGrid::deleteLineRequested, this, &DocSheetForm::gridDeleteLine);
        connect(mGrid, &LineGrid::cellPressed, this, &DocSheetForm::gridPressed);
        // The grid's focus-out is watched only by kinds that check an expiry column when the user
        // leaves it.
        if (mKind.expiryLeaveColumn >= 0)
            mGrid->installEventFilter(this);
    }
    connect(mLines, &DocumentLines::totalChanged, this, [this] { showTotal(); });

    // Pick-list modes: the dialog reads PickSql and writes back through these.
    auto sql = [this] { return PickSql; };
    if (!mKind.buyerPickMode.isEmpty())
        mBuyerMode = PickModes::add(mKind.buyerPickMode, {sql, [this](Tfxd &d, const QList<int> &rows) {
            if (!rows.isEmpty() && mBuyer)
                mBuyer->setText(d.value(rows.first(), QStringLiteral("名称")).toString());
            return PickOutcome::Done;
        }, {}});
    if (!mKind.supplierPickMode.isEmpty())
        mSupplierMode = PickModes::add(mKind.supplierPickMode, {sql, [this](Tfxd &d, const QList<int> &rows) {
            if (!rows.isEmpty() && mSupplier && mSupplierName) {
                // The id is set before the texts. setText does not emit textEdited, so the handler
                // that clears mPartnerId does not undo this pick.
                mPartnerId = d.value(rows.first(), QStringLiteral("编号")).toLongLong();
                mSupplier->setText(d.value(rows.first(), QStringLiteral("编号")).toString().trimmed());
                mSupplierName->setText(d.value(rows.first(), QStringLiteral("名称")).toString().trimmed());
            }
            return PickOutcome::Done;
        }, {}});
    if (!mKind.goodsPickMode.isEmpty())
        mGoodsMode = PickModes::add(mKind.goodsPickMode, {sql, [this](Tfxd &d, const QList<int> &rows) {
            if (rows.isEmpty())
                return PickOutcome::Done;
            const QList<PickedColumn> columns = pickedColumns(d);
            // A kind without select-all, or a pick with it unticked, fills only the current row
            // from the first chosen row.
            if (!mKind.goodsPickAll || !d.selectAllTicked()) {
                const int row = mLines->CurrentRow;
                mKind.hooks.fillLine(*mLines, row, picked(d, columns, rows.first()), mStore.database());
                if (mGrid && mKind.afterLookupColumn >= 0)
                    mGrid->setCell(row, mKind.afterLookupColumn);
                showGoods(row);
                return PickOutcome::Done;
            }
            // Every chosen row gets a line of its own, the grid grown to hold them all; the grid
            // is drawn once they are all written (a pick of every goods is tens of thousands).
            const int first = mLines->CurrentRow;
            // Example: current row 3 with 5 chosen rows fills rows 3 to 7, so last = 3 + 5 - 1 =
            // 7.
            const int last = first + int(rows.size()) - 1;
            mLines->ensureRows(last);
            mLines->beginBulk();
            for (int i = 0; i < rows.size(); ++i) {
                mLines->CurrentRow = first + i;
                mKind.hooks.fillLine(*mLines, first + i, picked(d, columns, rows[i]), mStore.database());
            }
            mLines->endBulk();
            // After the bulk fill, the current row is the last filled line, while the grid cursor
            // returns to row 1.
            mLines->CurrentRow = last;
            if (mGrid && mKind.afterLookupColumn >= 0)
                mGrid->setCell(1, mKind.afterLookupColumn);
            showGoods(last);
            return PickOutcome::Done;
        }, {}});

    // The sheet opens read-only. Only newClick and editClick make the header writable again.
    setWritable(false);
    QStringList list;
    // A failed browse is reported, but the session is still opened with whatever list came back.
    reportIfFailed(mStore.browse(&list), QStringLiteral("读取单据失败"), this);
    mSession.open(list);
    applyButtons();
    listShow();
}

bool DocSheetForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mGrid && event->type() == QEvent::FocusOut && mKind.expiryLeaveColumn >= 0) {
        // Focus moving to another control of the form; a message box or another window taking
        // it is not the user leaving the grid.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && !cellEditorOpen())
            checkExpiryOnLeave();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QAbstractButton *>(watched);
        // Return and Enter on a toolbar button are always consumed, so a disabled button swallows
        // the key instead of passing it on.
        if (button && mButtons.contains(button) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Button i takes its enabled state from kButtonRoles[i]. stateChanged() runs after every button is
// set, so it sees the new states.
void DocSheetForm::applyButtons()
{
    for (int i = 0; i < mButtons.size(); ++i)
        if (mButtons[i])
            mButtons[i]->setEnabled(mSession.isEnabled(kButtonRoles[i]));
    stateChanged();
}

void DocSheetForm::setWritable(bool on)
{
    if (mDate)
        mDate->setEnabled(on);
    // mSupplierName is not in this list: it stays read-only in every mode and is filled only by
    // lookups and loads.
    for (QLineEdit *e : {mBuyer, mSupplier, mRemark})
        if (e)
            e->setReadOnly(!on);
    if (mGrid)
        mGrid->setEnabled(on);
    writableChanged(on);
}

void DocSheetForm::showTotal()
{
    if (mTotal)
        mTotal->setText(DocumentLines::fenText(mLines->totalFen()));
}

// Clears the lines, the header edits, the partner id and the number. It then shows the kind an
// empty head and always empties the goods panes.
void DocSheetForm::blank()
{
    mLines->clear();
    for (QLineEdit *e : {mBuyer, mSupplier, mSupplierName, mRemark})
        if (e)
            e->clear();
    mPartnerId = QVariant();
    if (mNumber)
        mNumber->clear();
    headShown(DocumentHead());
    showTotal();
    refreshGoodsPanes(false);
}

void DocSheetForm::listShow()
{
    // The document on screen shown again (after its save, or read anew by 编辑) reads its
    // line's figures again: the save may have changed them.
    const QString before = mNumber ? mNumber->text().trimmed() : QString();
    const bool shown = loadCurrent();
    // Example: after saving document A and reloading A, the goods panes stay if the remembered row
    // still holds the same code. Moving to B, or an empty number before the reload, clears them.
    refreshGoodsPanes(shown && !before.isEmpty() && mNumber->text().trimmed() == before);
}

bool DocSheetForm::loadCurrent()
{
    mLines->clear();
    const QString number = mSession.current();
    // With no current number (an empty browse list) the grid stays empty and false is returned.
    if (number.isEmpty())
        return false;
    Document doc;
    const DocResult r = mStore.load(number, &doc);
    if (!r) {
        // Only a failed read is reported; any other refusal just shows nothing.
        if (r.status == DocStatus::Failed)
            reportIfFailed(DbResult::failure(r.reason), QStringLiteral("读取单据失败"), this);
        return false;
    }
    if (mDate)
        mDate->setDate(QDate::fromString(doc.head.date, QStringLiteral("yyyy-MM-dd")));
    if (mBuyer)
        mBuyer->setText(doc.head.staff);
    mPartnerId = doc.head.partnerId;
    if (mSupplier)
        mSupplier->setText(doc.head.partnerId.isNull() ? QString() : doc.head.partnerId.toString());
    if (mSupplierName)
        mSupplierName->setText(doc.head.partnerName);
    if (mRemark)
        mRemark->setText(doc.head.remark);
    if (mNumber)
        mNumber->setText(doc.head.number);
    headShown(doc.head);
    mLines->setLines(doc.lines);
    // The shown total comes from the stored head, not from the loaded lines.
    if (mTotal)
        mTotal->setText(DocumentLines::fenText(doc.head.totalFen));
    headShown(doc.head);
    return true;
}

void DocSheetForm::showGoods(int row)
{
    // Remembers which row and goods code the panes show, so refreshGoodsPanes can tell later
    // whether they still match.
    mShownRow = row;
    mShownGoods = mLines->text(row, 1).trimmed();
    goodsShown(row);
}

void DocSheetForm::refreshGoodsPanes(bool sameDocument)
{
    if (mGoodsPanes.isEmpty())
        return;
    // The panes are kept only when the same document is shown and the remembered row still holds
    // the remembered code. Otherwise they are cleared and no row counts as shown.
    if (sameDocument && mShownRow >= 1 && !mShownGoods.isEmpty() && mLines->text(mShownRow, 1).trimmed() == mShownGoods) {
        goodsShown(mShownRow);
        return;
    }
    mShownRow = 0;
    mShownGoods.clear();
    for (QLabel *pane : mGoodsPanes)
        pane->clear();
}

void DocSheetForm::newClick()
{
    // The session enters entry first, so the buttons already reflect entry before the form is
    // blanked.
    mSession.startNew();
    applyButtons();
    setWritable(true);
    if (mDate)
        mDate->setDate(QDate::currentDate());
    // blank() leaves the date picker alone, so the date set just above stays.
    blank();
    // A new sheet is entered from its first row, whatever row the last one ended on.
    mLines->CurrentRow = 1;
    mLines->CurrentCol = 1;
    // The number is drawn by the save, inside its transaction; this is the one it will get
    // unless another workstation saves first.
    if (mNumber)
        mNumber->setText(mStore.previewNumber());
    // The kind sees a head built from the just-blanked form, carrying the preview number and
    // today's date.
    headShown(headFromForm());
    started();
    if (mBuyer)
        mBuyer->setFocus();
    if (mGrid)
        mGrid->setCell(1, 1);
    entryStarted();
}

bool DocSheetForm::reselect()
{
    // There is nothing to reselect during entry or without a current document. Returning false
    // stops the caller's action.
    if (mSession.isEntry() || mSession.current().isEmpty())
        return false;
    // Rechecks the stored document before an edit, audit or delete acts on it, since another
    // workstation may have audited it.
    const DocResult r = mStore.stillOpen(mSession.current());
    if (r.ok()) {
        // The stored document replaces what is on screen.
        listShow();
        return true;
    }
    if (r.status == DocStatus::Failed) {
        reportIfFailed(DbResult::failure(r.reason), QStringLiteral("读取单据失败"), this);
        return false;
    }
    Prompt::warning(mKind.alreadyAuditedText, QStringLiteral("提示"), this);
    if (mKind.reopenWhenAudited) {
        // What is still open is listed again, the grid blanked when nothing is.
        reopenAtLast();
        return false;
    }
    // Audited meanwhile: the browse list stays empty until a save or an audit reopens it.
    mSession.refused();
    applyButtons();
    return false;
}

void DocSheetForm::editClick()
{
    if (!reselect())
        return;
    // Editing starts only after reselect reloaded the stored document, so the user changes what is
    // stored now.
    mSession.startEdit();
    applyButtons();
    setWritable(true);
    if (mBuyer)
        mBuyer->setFocus();
    entryStarted();
}

DocumentHead DocSheetForm::headFromForm() const
{
    DocumentHead h;
    h.number = mNumber ? mNumber->text().trimmed() : QString();
    // Without a date picker the date is today's ISO date, which has the same yyyy-MM-dd shape.
    h.date = mDate ? mDate->date().toString(QStringLiteral("yyyy-MM-dd")) : QDate::currentDate().toString(Qt::ISODate);
    h.staff = mBuyer ? mBuyer->text().trimmed() : QString();
    // The partner id enters the head only while a supplier name shows, which only a lookup or a
    // load fills. An id that was typed alone stays null.
    if (mSupplierName && !mSupplierName->text().trimmed().isEmpty())
        h.partnerId = mPartnerId;
    h.remark = mRemark ? mRemark->text() : QString();
    h.operatorName = Session::current().user;
    h.totalFen = mLines->totalFen();
    // headFilled lets the kind add its own fields to the head before it is returned.
    headFilled(h);
    return h;
}

void DocSheetForm::saveClick()
{
    // Saving works only in entry, and saveAllowed() is the kind's own gate ahead of every check.
    if (!mSession.isEntry() || !saveAllowed())
        return;
    const DocumentHead head = headFromForm();
    // Example: a supplier id typed without running its lookup leaves partnerId null, so the save
    // stops here with the 采购员或供应商 message.
    if (mKind.partnerAndLineRequired) {
        // Nothing to book against, or nothing to book.
        const QString why = head.partnerId.isNull() ? QStringLiteral("采购员或供应商不能为空")
            : mLines->keptLines().isEmpty()         ? mKind.saveFailedText
                                                    : QString();
        if (!why.isEmpty()) {
            Prompt::warning(why, QStringLiteral("提示"), this);
            return;
        }
    }
    if (mKind.hooks.saveCheck) {
        const QString why = mKind.hooks.saveCheck(head, *mLines);
        if (!why.isEmpty()) {
            Prompt::warning(why, QStringLiteral("提示"), this);
            return;
        }
    }
    // The kind's own cell rules first, then the figures every kind must be able to store.
    CellProblem bad = mKind.hooks.cellCheck ? mKind.hooks.cellCheck(*mLines) : CellProblem{};
    if (bad.text.isEmpty())
        bad = mLines->badNumber();
    if (!bad.text.isEmpty()) {
        Prompt::warning(bad.text, QStringLiteral("提示"), this);
        if (mGrid) {
            mGrid->setFocus();
            mGrid->setCell(bad.row, bad.col);
        }
        return;
    }
    if (!confirmSave(head))
        return;
    // The session is told of the save before the question, so the buttons reflect it while the
    // prompt is open.
    mSession.saveAsked();
    applyButtons();
    QString number = head.number;
    // Answering no skips the store but still leaves entry through reopenAfterSave, using the
    // form's own number.
    if (Prompt::ask(mKind.saveQuestion, QStringLiteral("提示"), PromptService::Icon::Question, this)) {
        // An empty EditMode() means a new document with no number passed. In edit, the head's
        // number is passed as the document being edited.
        const DocResult r = mStore.save(head, mLines->keptLines(), EditMode().isEmpty() ? QString() : head.number);
        // An audited document is only warned about; the list is then reopened as after a save.
        if (r.status == DocStatus::AlreadyAudited) {
            Prompt::warning(mKind.alreadyAuditedText, QStringLiteral("提示"), this);
        } else if (!r) {
            // Nothing was written (one transaction): the sheet stays as typed and 保存 is
            // offered again, so the line can be mended and the sheet saved.
            reportRefusal(r, mKind.saveFailedText);
            mSession.saveFailed();
            applyButtons();
            return;
        } else {
            // The store's number, which can differ from the preview, is the one the session
            // reopens on.
            number = r.number;
            Prompt::info(mKind.savedText, QStringLiteral("提示"), this);
        }
    }
    reopenAfterSave(number);
}

void DocSheetForm::reportRefusal(const DocResult &r, const QString &failedText)
{
    // A refused line is one box naming the line and why; the log still says what failed.
    if (r.userText.isEmpty()) {
        // Without a user text, the refusal goes through the general database failure report.
        reportIfFailed(DbResult::failure(r.reason), failedText, this);
        return;
    }
    qWarning("%s: %s", qPrintable(failedText), qPrintable(r.reason));
    Prompt::warning(r.userText, QStringLiteral("提示"), this);
}

// The browse list is read afresh so the session can land on the saved number.
void DocSheetForm::reopenAfterSave(const QString &number)
{
    QStringList list;
    reportIfFailed(mStore.browse(&list), QStringLiteral("读取单据失败"), this);
    mSession.saved(list, number);
    applyButtons();
    // The header is read-only again until 新增 or 编辑; the grid stays usable once opened.
    setWritable(false);
    if (mGrid)
        mGrid->setEnabled(true);
    // An empty list blanks the sheet; otherwise the session's current document is loaded.
    if (list.isEmpty())
        blank();
    else
        listShow();
}

// Used after an audit, a delete or an audited reselect. blank() runs before listShow(), so a
// missing or failed load leaves no stale lines or header on screen.
void DocSheetForm::reopenAtLast()
{
    QStringList list;
    reportIfFailed(mStore.browse(&list), QStringLiteral("读取单据失败"), this);
    mSession.reopened(list);
    applyButtons();
    blank();
    listShow();
}

void DocSheetForm::auditClick()
{
    // Only kinds with an audit step offer auditing, and only on a document that reselect found
    // still open.
    if (!mKind.hasAudit || !reselect())
        return;
    // No changes nothing.
    if (!Prompt::ask(mKind.auditQuestion, QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    const DocResult r = mStore.audit(mSession.current(), Session::current().user,
                                     QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    if (r.status == DocStatus::AlreadyAudited) {
        Prompt::warning(mKind.alreadyAuditedText, QStringLiteral("提示"), this);
    } else if (!r) {
        reportRefusal(r, mKind.auditFailedText);
        // A refused audit skips reopenAtLast: the list stays as it was and only the session and
        // buttons are updated.
        mSession.auditFailed();
        applyButtons();
        return;
    } else {
        const QString number = mSession.current();
        Prompt::info(mKind.auditedText, QStringLiteral("提示"), this);
        // The number is taken before reopenAtLast moves the session, so the print offer names the
        // audited document.
        afterAudit(number);
    }
    reopenAtLast();
}

// Shared by every move button. The document is reloaded only when the session actually moved, but
// the buttons are recomputed either way.
void DocSheetForm::navigated(bool moved)
{
    if (moved)
        listShow();
    applyButtons();
}

void DocSheetForm::firstClick()
{
    navigated(mSession.first());
}

void DocSheetForm::prevClick()
{
    navigated(mSession.prev());
}

void DocSheetForm::nextClick()
{
    navigated(mSession.next());
}

void DocSheetForm::lastClick()
{
    navigated(mSession.last());
}

// Moves like the toolbar buttons, to a position chosen from outside the toolbar.
void DocSheetForm::showAt(int pos)
{
    navigated(mSession.goTo(pos));
}

void DocSheetForm::deleteClick()
{
    // mayDelete() is the kind's gate; reselect then refuses a document that was audited meanwhile.
    if (!mayDelete() || !reselect())
        return;
    const QString number = mSession.current().trimmed();
    // The question defaults to No, so a stray Enter does not delete.
    if (!Prompt::askDefaultNo(QStringLiteral("确认要删除") + number + QStringLiteral("吗?"), QStringLiteral("提示"),
                              PromptService::Icon::Question, this))
        return;
    const DocResult r = mStore.remove(number);
    if (r.status == DocStatus::AlreadyAudited)
        Prompt::warning(mKind.alreadyAuditedText, QStringLiteral("提示"), this);
    else if (!reportIfFailed(DbResult{r.ok(), r.reason, {}}, QStringLiteral("删除失败"), this))
        return;
    else
        Prompt::info(QStringLiteral("删除成功."), QStringLiteral("提示"), this);
    reopenAtLast();
}

void DocSheetForm::printClick()
{
    // Printing needs a stored current document and a report key, and nothing prints during entry.
    if (mSession.isEntry() || mSession.current().isEmpty() || mKind.reportKey.isEmpty())
        return;
    if (!Prompt::ask(mKind.printQuestion, QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    printDocument(mSession.current());
}

void DocSheetForm::afterAudit(const QString &number)
{
    if (!mKind.printAfterAuditQuestion.isEmpty() && !mKind.reportKey.isEmpty()
        && Prompt::ask(mKind.printAfterAuditQuestion, QStringLiteral("提示"), PromptService::Icon::Question, this))
        printDocument(number);
}

void DocSheetForm::printDocument(const QString &number)
{
    ReportData data;
    if (!reportIfFailed(mStore.reportData(number, &data), QStringLiteral("打印失败"), this))
        return;
    // Each print creates a new report window, parented to this form and stored in fmdy.
    fmdy = new Tfmdy(this);
    fmdy->LoadTemplates(mKind.reportKey);
    fmdy->bindDataSet(data);
    // The kind chooses between a modal report window and a free-standing one.
    if (mKind.printModal)
        Modal::exec(fmdy);
    else
        fmdy->show();
}

// Sets the supplier from outside a lookup. An id of zero or less clears the id, the code and the
// name together.
void DocSheetForm::setSupplier(qint64 id, const QString &name)
{
    mPartnerId = id > 0 ? QVariant(id) : QVariant();
    if (mSupplier)
        mSupplier->setText(id > 0 ? QString::number(id) : QString());
    if (mSupplierName)
        mSupplierName->setText(id > 0 ? name.trimmed() : QString());
}

void DocSheetForm::exportClick()
{
    if (!mGrid)
        return;
    // Kinds with an empty-export text refuse to export when column 2 is blank in every line row
    // from 1 to lineRows().
    if (!mKind.emptyExportText.isEmpty()) {
        bool anyGoods = false;
        for (int row = 1; row <= mLines->lineRows() && !anyGoods; ++row)
            anyGoods = !mLines->text(row, 2).trimmed().isEmpty();
        if (!anyGoods) {
            Prompt::warning(mKind.emptyExportText, QStringLiteral("提示"), this);
            return;
        }
    }
    ExportStringGridToExcel(mGrid, mProgress, this);
}

void DocSheetForm::buyerLookup()
{
    // Lookups run only while the field is writable, that is, during entry.
    if (!mBuyer || mBuyer->isReadOnly())
        return;
    const DocumentLookups::StaffAnswer a = DocumentLookups::buyers(mBuyer->text());
    if (!reportIfFailed(a.status, QStringLiteral("读取职员失败"), this))
        return;
    if (a.count == 0) {
        Prompt::warning(kNoMatch, QStringLiteral("提示"), this);
        return;
    }
    // Exactly one match fills the name directly. Several matches open the pick dialog, whose buyer
    // mode writes the chosen name back.
    if (a.count == 1) {
        mBuyer->setText(a.name);
    } else {
        PickSql = a.pick;
        Tfxd xd(this);
        xd.PickMode = mKind.buyerPickMode;
        xd.showModal();
    }
    // Focus moves on to the supplier after either path, including after the dialog closes.
    if (mSupplier)
        mSupplier->setFocus();
}

void DocSheetForm::supplierLookup()
{
    if (!mSupplier || mSupplier->isReadOnly())
        return;
    // The kind may leave out kind-one partners and chooses the pick dialog's columns.
    const Partners::Lookup a = Partners::lookup(
        mSupplier->text(), mKind.supplierNotKindOne ? Partners::Filter::NotKindOne : Partners::Filter::All,
        mKind.supplierPickColumns);
    if (!reportIfFailed(a.status, QStringLiteral("查询客商失败"), this))
        return;
    if (a.count == 0) {
        Prompt::warning(kNoMatch, QStringLiteral("提示"), this);
        return;
    }
    if (a.count == 1) {
        // Same order as in the pick mode: the id first, then the texts, which do not trigger the
        // textEdited reset.
        mPartnerId = a.id;
        mSupplier->setText(QString::number(a.id));
        if (mSupplierName)
            mSupplierName->setText(a.name.trimmed());
    } else {
        PickSql = a.pick;
        Tfxd xd(this);
        xd.PickMode = mKind.supplierPickMode;
        xd.showModal();
    }
    if (mRemark)
        mRemark->setFocus();
}

void DocSheetForm::goodsLookup(int row)
{
    // A row is looked up only when the row above has a goods name, so lines fill from the top with
    // no gaps. Row 1 is always allowed.
    if ((!mKind.hooks.goodsLookup && !mKind.hooks.sourceLookup)
        || (row > 1 && mLines->text(row - 1, 2).trimmed().isEmpty()))
        return;
    mLines->CurrentRow = row;
    mLines->CurrentCol = 1;
    const LineLookup a = lookupGoods(mLines->text(row, 1));
    if (!reportIfFailed(a.status, QStringLiteral("读取商品失败"), this))
        return;
    if (a.count == 0) {
        // The code stands for no goods: the line shows none, so it is neither stored nor counted.
        dropGoods(row);
        Prompt::warning(mKind.noGoodsText, QStringLiteral("提示"), this);
        if (mGrid)
            mGrid->setCell(row, 1);
        return;
    }
    if (a.count == 1) {
        // A new goods replaces the whole line, but for what the kind keeps when it was typed.
        QHash<int, QString> kept;
        // Example: with keptOnMatch {4}, a value typed in column 4 survives, while every column
        // from 1 on is cleared and refilled by fillLine.
        for (int c : mKind.keptOnMatch)
            if (!mLines->text(row, c).trimmed().isEmpty())
                kept.insert(c, mLines->text(row, c));
        for (int c = 1; c < mKind.columnCount(); ++c)
            mLines->setText(row, c, QString());
        mKind.hooks.fillLine(*mLines, row, a.row, mStore.database());
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            mLines->setText(row, it.key(), it.value());
        // Runs after the kept texts are written back, so the amount uses them.
        mLines->recomputeAmount(row);
        if (mGrid && mKind.afterLookupColumn >= 0)
            mGrid->setCell(row, mKind.afterLookupColumn);
        showGoods(row);
    } else {
        PickSql = a.pick;
        Tfxd xd(this);
        xd.PickMode = mKind.goodsPickMode;
        // Select-all and the date filter appear only for kinds that use them. The filter starts at
        // today for both ends.
        if (mKind.goodsPickAll)
            xd.showSelectAll();
        if (mKind.goodsPickFilter)
            xd.showFilter(QDate::currentDate(), QDate::currentDate());
        xd.showModal();
    }
}

LineLookup DocSheetForm::lookupGoods(const QString &text)
{
    // A kind whose lines come from the header's partner (a return's batches) asks with the head.
    if (mKind.hooks.sourceLookup)
        return mKind.hooks.sourceLookup(headFromForm(), text, mStore.database());
    return mKind.hooks.goodsLookup(text, mStore.database());
}

QList<DocSheetForm::PickedColumn> DocSheetForm::pickedColumns(Tfxd &dialog)
{
    // Every column of the picked row, under its title, hidden ones included.
    QList<PickedColumn> out;
    // ADOQuery1 holds the dialog's rows. Each field keeps its column index, so picked() reads
    // values by index.
    const DataSet *rows = dialog.ADOQuery1();
    for (int c = 0; c < rows->columnCount(); ++c)
        out.append({rows->fieldName(c), c});
    return out;
}

QVariantMap DocSheetForm::picked(Tfxd &dialog, const QList<PickedColumn> &columns, int pickRow)
{
    QVariantMap goods;
    for (const PickedColumn &c : columns) {
        const QVariant v = dialog.ADOQuery1()->value(pickRow, c.column);
        // Invalid values are left out of the map rather than stored empty.
        if (v.isValid())
            goods.insert(c.alias, v);
    }
    return goods;
}

void DocSheetForm::gridEnter(int row, int col)
{
    // Enter in column 1 looks the code up; Enter in any column recomputes the row's amount.
    if (col == 1)
        goodsLookup(row);
    mLines->recomputeAmount(row);
}

// An extra cellTyped handler some kinds add. Retyping a code empties the line when stockColumn is
// filled, on top of gridTyped's check on column 2.
void DocSheetForm::emptyLineWhenGoodsRetyped(int stockColumn)
{
    connect(mGrid, &LineGrid::cellTyped, this, [this, stockColumn](int row, int col) {
        if (col == 1 && !mLines->text(row, stockColumn).trimmed().isEmpty())
            dropGoods(row);
    });
}

void DocSheetForm::gridTyped(int row, int col)
{
    // A changed code no longer names the goods the line shows: its lookup (Enter) fills it again.
    if (col == 1 && !mLines->text(row, 2).trimmed().isEmpty())
        dropGoods(row);
    // Only edits to quantity or price change the amount.
    if (col == mKind.qtyColumn || col == mKind.priceColumn)
        mLines->recomputeAmount(row);
}

// The goods panes are cleared only when they show the dropped row.
void DocSheetForm::dropGoods(int row)
{
    mLines->dropGoods(row);
    if (row == mShownRow)
        refreshGoodsPanes(false);
}

void DocSheetForm::gridDeleteLine(int row)
{
    // Deleting a line needs a writable session and a yes; the total is shown again afterwards.
    if (!mSession.writable())
        return;
    if (!Prompt::ask(QStringLiteral("确认要删除当前行吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    mLines->removeLine(row);
    showTotal();
}

void DocSheetForm::checkExpiryOnLeave()
{
    if (!mSession.writable())
        return;
    const int row = mGrid->row();
    // Column 2 holds the goods name, and a line without one is not checked.
    const int nameCol = 2;
    if (mGrid->col() != mKind.expiryLeaveColumn || row < 1 || mLines->text(row, nameCol).trimmed().isEmpty())
        return;
    const QString text = mLines->text(row, mKind.expiryLeaveColumn).trimmed();
    if (text.isEmpty())
        Prompt::warning(QStringLiteral("有效期不能为空"), QStringLiteral("提示"), this);
    // A text that does not parse as yyyy-MM-dd sends focus back to the expiry cell.
    if (!QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid()) {
        Prompt::warning(QStringLiteral("有效期输入格式错误"), QStringLiteral("提示"), this);
        mGrid->setFocus();
        mGrid->setCell(row, mKind.expiryLeaveColumn);
    }
}

void DocSheetForm::gridPressed(int row, int col)
{
    // Presses outside the line area are ignored: row 0, rows from lineRows() on, column 0 and the
    // last column onward.
    if (row < 1 || col < 1 || row >= mLines->lineRows() || col >= mKind.columnCount() - 1)
        return;
    // Only some kinds let a click move the current row, but the goods panes follow the clicked row
    // in every case.
    if (mKind.pressSetsCurrentRow) {
        mLines->CurrentRow = row;
        mLines->CurrentCol = col;
    }
    showGoods(row);
}
