/*
 * Implements a browse-and-edit window over one QSqlTableModel. The grid shows the rows, a
 * QDataWidgetMapper binds the panel edits to the current row, and five tool buttons switch between
 * browse and edit state. Table and mapper both submit manually: a panel change reaches the model
 * only on submit() and the database only on submitAll(), and cancel reverts everything pending.
 * While editing, the grid is disabled and its row changes no longer move the mapper. Save checks
 * the number edits, submits, turns blank number texts into nulls and then writes.
 */
#include "app/pbas_edit.h"
#include "ui_pbas_edit.h"

#include "app/numberdelegate.h"
#include "platform/core/numbertext.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QMetaProperty>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>

namespace {

// Shows an empty column as an empty edit: the plain delegate leaves the edit as it was (the
// previous row's text) when the value cannot be converted.
class PanelDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QMetaProperty property = editor->metaObject()->userProperty();
        // A null value sets the editor's user property to a default-constructed value of its type,
        // for example empty text in a QLineEdit.
        if (property.isValid() && index.data(Qt::EditRole).isNull()) {
            editor->setProperty(property.name(), QVariant(property.metaType()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

} // namespace

Tfmbase_edit::Tfmbase_edit(QWidget *parent)
    : QWidget(parent), mUi(new Ui::Tfmbase_edit), mMapper(new QDataWidgetMapper(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmbase_edit"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Panel edits stay in the editors until postRecord calls submit().
    mMapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mMapper->setItemDelegate(new PanelDelegate(mMapper));

    connect(mUi->RzToolButton1, &QToolButton::clicked, this, &Tfmbase_edit::appendRecord);
    connect(mUi->RzToolButton2, &QToolButton::clicked, this, &Tfmbase_edit::editRecord);
    connect(mUi->RzToolButton3, &QToolButton::clicked, this, &Tfmbase_edit::deleteRecord);
    connect(mUi->RzToolButton4, &QToolButton::clicked, this, &Tfmbase_edit::postRecord);
    connect(mUi->RzToolButton5, &QToolButton::clicked, this, &Tfmbase_edit::cancelRecord);
    // Starts in browse state, with the panel disabled.
    setEditState(false);
    // Enter anywhere in the window moves to the next control.
    mHooks.filterEvents(this);
}

Tfmbase_edit::~Tfmbase_edit()
{
    delete mUi;
}

void Tfmbase_edit::setDataSet(QSqlTableModel *table)
{
    mTable = table;
    // Changes are held in the model until submitAll, so cancel can still revertAll.
    mTable->setEditStrategy(QSqlTableModel::OnManualSubmit);
    mUi->QLDBGrid1->setModel(mTable);
    mUi->QLDBGrid1->setItemDelegate(new NumberDelegate(mUi->QLDBGrid1));
    mMapper->setModel(mTable);
    // Connected after setModel, because setting a model gives the view a new selection model.
    connect(mUi->QLDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While editing, the panel stays on the edited row whatever the grid's current row
                // becomes.
                if (!mEditing)
                    mMapper->setCurrentIndex(current.row());
            });
    mMapper->toFirst();
    if (mTable->rowCount() > 0)
        mUi->QLDBGrid1->setCurrentIndex(mTable->index(0, 0));
}

void Tfmbase_edit::addPanelField(const QString &label, QWidget *editor, const QString &field)
{
    // The panel's layout must be a QFormLayout; static_cast does not check it.
    auto *form = static_cast<QFormLayout *>(mUi->RzPanel3->layout());
    form->addRow(label, editor);
    // Fields added before setDataSet get a panel row but no mapping.
    if (mTable)
        mMapper->addMapping(editor, mTable->fieldIndex(field));
}

void Tfmbase_edit::addPanelNumber(const QString &label, QLineEdit *editor, const QString &field)
{
    addPanelField(label, editor, field);
    // Keys other than digits and one "." are dropped as typed, so the edit never shows a
    // figure the save would read differently.
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), editor));
    // Kept so numbersReadable can check each number edit at save.
    mNumberEdits.append(editor);
}

bool Tfmbase_edit::numbersReadable()
{
    for (QLineEdit *edit : std::as_const(mNumberEdits)) {
        double v = 0;
        // Blank edits pass and become null at save; any other text must parse as a non-negative
        // number.
        if (edit->text().trimmed().isEmpty() || NumberText::parse(edit->text(), &v, NumberText::Sign::NonNegative))
            continue;
        Prompt::warning(QStringLiteral("输入格式错误"), QStringLiteral("提示"), this);
        edit->setFocus();
        // Stops at the first bad edit, with its text selected for retyping; later edits are not
        // checked.
        edit->selectAll();
        return false;
    }
    return true;
}

int Tfmbase_edit::currentRow() const
{
    const QModelIndex current = mUi->QLDBGrid1->currentIndex();
    // No current cell counts as row 0.
    return current.isValid() ? current.row() : 0;
}

void Tfmbase_edit::setEditState(bool editing)
{
    mEditing = editing;
    mUi->RzToolButton1->setEnabled(!editing);
    mUi->RzToolButton2->setEnabled(!editing);
    mUi->RzToolButton3->setEnabled(!editing);
    mUi->RzToolButton4->setEnabled(editing);
    mUi->RzToolButton5->setEnabled(editing);
    mUi->RzPanel3->setEnabled(editing);
    // The grid is disabled while editing so the user cannot leave the edited row.
    mUi->QLDBGrid1->setEnabled(!editing);
}

void Tfmbase_edit::focusPanel()
{
    const QList<QWidget *> children = mUi->RzPanel3->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // The first visible child in findChildren order that takes Tab focus gets the focus; with
        // none, the panel itself takes it.
        if (w->isVisibleTo(mUi->RzPanel3) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus();
            return;
        }
    }
    mUi->RzPanel3->setFocus();
}

void Tfmbase_edit::appendRecord()
{
    if (!mTable)
        return;
    // The new row goes at the end of the model, and grid and mapper are pointed at it before edit
    // state starts.
    const int row = mTable->rowCount();
    mTable->insertRow(row);
    mUi->QLDBGrid1->setCurrentIndex(mTable->index(row, 0));
    mMapper->setCurrentIndex(row);
    setEditState(true);
    focusPanel();
}

void Tfmbase_edit::editRecord()
{
    if (!mTable || mTable->rowCount() == 0)
        return;
    mMapper->setCurrentIndex(currentRow());
    setEditState(true);
    focusPanel();
}

void Tfmbase_edit::deleteRecord()
{
    if (!mTable || mTable->rowCount() == 0)
        return;
    const int row = currentRow();
    if (!Prompt::askDefaultNo(QStringLiteral("如果发生了业务，删除此类别可能造成数据丢失，确认删除此信息吗？"),
                              QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    // Under manual submit removeRow only marks the row. submitAll deletes it in the database, and
    // revertAll restores it when that fails.
    mTable->removeRow(row);
    if (!mTable->submitAll()) {
        reportIfFailed(DbResult::failure(mTable->lastError()), QStringLiteral("删除失败"), this);
        mTable->revertAll();
    }
    if (mTable->rowCount() > 0)
        mUi->QLDBGrid1->setCurrentIndex(mTable->index(qMin(row, mTable->rowCount() - 1), 0));
}

void Tfmbase_edit::emptyTextToNull(int row)
{
    // An edit left empty on a number column stores no value (as a data-aware edit does),
    // rather than an empty text the database would refuse or keep as text.
    const QSqlRecord rec = mTable->record();
    for (int c = 0; c < rec.count(); ++c) {
        const QModelIndex index = mTable->index(row, c);
        const QVariant v = mTable->data(index, Qt::EditRole);
        // Only non-text columns are touched, so a text column keeps an empty string while an empty
        // numeric or date edit becomes null.
        if (rec.field(c).metaType().id() != QMetaType::QString && v.metaType().id() == QMetaType::QString
            && v.toString().trimmed().isEmpty())
            mTable->setData(index, QVariant(rec.field(c).metaType()));
    }
}

void Tfmbase_edit::postRecord()
{
    if (!mTable || !mEditing)
        return;
    if (!numbersReadable())
        return;
    // Read before submit; -1 when the mapper has no current row.
    const int row = mMapper->currentIndex();
    // submit() writes the panel editors into the model row, so emptyTextToNull must come after it.
    mMapper->submit();
    if (row >= 0)
        emptyTextToNull(row);
    if (!mTable->submitAll()) {
        reportIfFailed(DbResult::failure(mTable->lastError()), QStringLiteral("保存失败"), this);
        // On failure the window stays in edit state with the change pending, so the user can
        // correct it and save again.
        return;
    }
    setEditState(false);
    if (mTable->rowCount() > 0) {
        // qBound keeps the row inside the table; a row of -1 becomes 0.
        const int shown = qBound(0, row, mTable->rowCount() - 1);
        mUi->QLDBGrid1->setCurrentIndex(mTable->index(shown, 0));
        mMapper->setCurrentIndex(shown);
    }
    browseFromGrid();
}

void Tfmbase_edit::cancelRecord()
{
    if (!mTable)
        return;
    const int row = mMapper->currentIndex();
    // revertAll drops every pending change, an appended row included, so the row count may shrink;
    // the row is clamped again below.
    mTable->revertAll();
    setEditState(false);
    if (mTable->rowCount() > 0) {
        const int shown = qBound(0, row, mTable->rowCount() - 1);
        mUi->QLDBGrid1->setCurrentIndex(mTable->index(shown, 0));
    }
    // The mapper follows the grid's row, which is -1 when the table is empty.
    mMapper->setCurrentIndex(mUi->QLDBGrid1->currentIndex().row());
    browseFromGrid();
}

void Tfmbase_edit::browseFromGrid()
{
    // The panel and the button used went read-only under the focus: the user browses the rows
    // next, and the window's keys stay its own.
    QWidget *focus = QApplication::focusWidget();
    // Only focus inside this window is moved; focus elsewhere stays where it is.
    if (!focus || focus == this || isAncestorOf(focus))
        mUi->QLDBGrid1->setFocus(Qt::OtherFocusReason);
}

bool Tfmbase_edit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *w = qobject_cast<QWidget *>(watched);
        // Only Return or Enter aimed at this window or its children counts; the window() check
        // leaves out dialogs parented to it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && w && (w == this || isAncestorOf(w))
            && w->window() == window()) {
            // Enter moves focus as Tab does, and the key is consumed so no default button or grid
            // acts on it.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QTableView *Tfmbase_edit::QLDBGrid1() const { return mUi->QLDBGrid1; }
QFrame *Tfmbase_edit::RzPanel3() const { return mUi->RzPanel3; }
QToolButton *Tfmbase_edit::RzToolButton1() const { return mUi->RzToolButton1; }
QToolButton *Tfmbase_edit::RzToolButton2() const { return mUi->RzToolButton2; }
QToolButton *Tfmbase_edit::RzToolButton3() const { return mUi->RzToolButton3; }
QToolButton *Tfmbase_edit::RzToolButton4() const { return mUi->RzToolButton4; }
QToolButton *Tfmbase_edit::RzToolButton5() const { return mUi->RzToolButton5; }
