/*
 * The transfer sheet form: a DocSheetForm of the transfer kind with an out-location box
 * (ComboBox2) and an in-location box (ComboBox3), whose lines pick stock rows at the out-location.
 * The head stores both locations. The out box locks once any line names a stock row, so lines stay
 * tied to the location they were looked up at. Enter steps from the out box to the in box to the
 * grid, checking the pair with TransferSheet::locationProblem. Leaving a line whose quantity
 * exceeds the status pane's figure caps that quantity.
 */
#include "stock/pdb.h"
#include "ui_pdb.h"

#include "app/celldropdown.h"
#include "app/core/session.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "document/transfer.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "stock/core/transfersheet.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

QPointer<Tfmdb> fmdb;

namespace {

void showLocation(QComboBox *box, const QString &name)
{
    const QString t = name.trimmed();
    int i = box->findText(t);
    if (i < 0 && !t.isEmpty()) {
        // A location renamed or removed since the sheet was saved is still shown as stored.
        box->addItem(t);
        i = box->count() - 1;
    }
    // An empty name matches the blank first item the constructor adds, so it selects that item.
    box->setCurrentIndex(i);
}

} // namespace

Tfmdb::Tfmdb(QWidget *parent) : DocSheetForm(Transfer::kind(), parent), mUi(new Ui::Tfmdb)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmdb"));
    fmdb = this;
    QStringList names;
    reportIfFailed(DocumentLookups::storageLocations(&names), QStringLiteral("读取货位失败"), this);
    for (QComboBox *box : {mUi->ComboBox2, mUi->ComboBox3}) {
        // The blank first item lets a sheet show no location. The event filter catches Enter and
        // focus-out on both boxes.
        box->addItem(QString());
        box->addItems(names);
        box->installEventFilter(this);
    }
    mUi->RzStringGrid1->setMouseTracking(true);
    connect(mUi->RzStringGrid1, &QAbstractItemView::entered, this,
            [this](const QModelIndex &index) { hovered(index.row() + 1); });
    attach();
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, &Tfmdb::leavingCell);
    emptyLineWhenGoodsRetyped(Transfer::StockId);
    // Any edit or reload of the lines re-evaluates whether the out box may be changed.
    connect(lines(), &QAbstractItemModel::dataChanged, this, &Tfmdb::lockOutLocation);
    connect(lines(), &QAbstractItemModel::modelReset, this, &Tfmdb::lockOutLocation);
}

Tfmdb::~Tfmdb()
{
    delete mUi;
}

void Tfmdb::goodsShown(int row)
{
    mUi->RzStatusPane2->setText(DocumentLookups::stockRowQty(lines()->text(row, Transfer::StockId)));
}

void Tfmdb::hovered(int row)
{
    // Once per row entered: a database read for every mouse move would be wasted.
    if (row == mHoverRow)
        return;
    mHoverRow = row;
    // mHoverRow is updated even for rows that show nothing, so those too cost only one check per
    // entry.
    if (row < 1 || row >= lines()->lineRows() || lines()->text(row, Transfer::Name).trimmed().isEmpty())
        return;
    showGoods(row);
}

void Tfmdb::headShown(const DocumentHead &head)
{
    showLocation(mUi->ComboBox2, head.extra.value(Transfer::OutColumn).toString());
    showLocation(mUi->ComboBox3, head.extra.value(Transfer::InColumn).toString());
}

void Tfmdb::headFilled(DocumentHead &head) const
{
    head.staff = Session::current().user;
    head.remark = QString();
    head.extra.insert(Transfer::OutColumn, mUi->ComboBox2->currentText().trimmed());
    head.extra.insert(Transfer::InColumn, mUi->ComboBox3->currentText().trimmed());
}

void Tfmdb::writableChanged(bool on)
{
    mWritable = on;
    mUi->ComboBox3->setEnabled(on);
    lockOutLocation();
}

void Tfmdb::lockOutLocation()
{
    bool anyLine = false;
    // The scan stops at the first line with a stock id. The out box is editable only while
    // writable and no line names a stock row.
    for (int row = 1; row <= lines()->lineRows() && !anyLine; ++row)
        anyLine = !lines()->text(row, Transfer::StockId).trimmed().isEmpty();
    mUi->ComboBox2->setEnabled(mWritable && !anyLine);
}

void Tfmdb::entryStarted()
{
    // Resetting mHoverRow lets the first hover of a new entry show its goods, even on the row last
    // hovered.
    mHoverRow = -1;
    if (mUi->ComboBox2->isEnabled())
        mUi->ComboBox2->setFocus();
    else
        mUi->ComboBox3->setFocus();
}

LineLookup Tfmdb::lookupGoods(const QString &text)
{
    // Goods are looked up among stock rows at the out-location as currently shown.
    return DocumentLookups::stockRowsAt(text, mUi->ComboBox2->currentText(), store().database());
}

void Tfmdb::leavingCell(const QModelIndex &to, const QModelIndex &from)
{
    // Leaving a line whose quantity exceeds the batch shown is refused: the quantity is capped
    // and the caret goes back to it.
    if (!mWritable || mCapping || !from.isValid() || (to.isValid() && to.row() == from.row()))
        return;
    const int row = from.row() + 1;
    if (lines()->text(row, Transfer::Name).trimmed().isEmpty())
        return;
    const QString pane = mUi->RzStatusPane2->text().trimmed();
    bool ok = false;
    const double batch = pane.toDouble(&ok);
    // The pane holds the shown batch's quantity; text that is no number, such as an empty pane,
    // caps nothing. With pane "5" and quantity "8", the user is warned, the quantity becomes "5",
    // the amount is recomputed and the caret returns to the quantity cell.
    if (!ok || lines()->text(row, Transfer::Qty).trimmed().toDouble() <= batch)
        return;
    mCapping = true;
    Prompt::warning(TransferSheet::MoreThanStock, QStringLiteral("提示"), this);
    lines()->setText(row, Transfer::Qty, pane);
    lines()->recomputeAmount(row);
    grid()->setCell(row, Transfer::Qty);
    mCapping = false;
}

bool Tfmdb::checkLocations()
{
    const QString why = TransferSheet::locationProblem(mUi->ComboBox2->currentText(), mUi->ComboBox3->currentText());
    if (why.isEmpty())
        return true;
    Prompt::warning(why, QStringLiteral("提示"), this);
    // Focus is set after the current event finishes, so it lands on the in box once the warning
    // box has gone.
    QTimer::singleShot(0, mUi->ComboBox3, [box = mUi->ComboBox3] { box->setFocus(); });
    return false;
}

bool Tfmdb::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == mUi->ComboBox2) {
                mUi->ComboBox3->setFocus();
                return true;
            }
            if (watched == mUi->ComboBox3) {
                // Enter in the in box moves to the first grid cell only when the locations are
                // valid; the key is consumed either way.
                if (checkLocations()) {
                    grid()->setFocus();
                    grid()->setCell(1, 1);
                }
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && watched == mUi->ComboBox3 && mWritable) {
        // A message box or the combo's own list taking the focus is not leaving it.
        if (CellDropDown::leaves(mUi->ComboBox3, static_cast<QFocusEvent *>(event)) && isVisible())
            checkLocations();
    }
    return DocSheetForm::eventFilter(watched, event);
}
