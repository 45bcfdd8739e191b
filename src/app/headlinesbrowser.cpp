/*
 * Keeps two data sets in a master-detail pair. Each change of the head grid's current row reopens
 * the lines for that head's number. Enter in the locate box hands the fragment to locateNumber,
 * which moves the cursor to a head.
 */
#include "app/headlinesbrowser.h"

#include "app/locatebox.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"

#include <QLineEdit>
#include <QTableView>

HeadLinesBrowser::HeadLinesBrowser(const Setup &setup, QWidget *owner)
    : QObject(owner), mSetup(setup), mOwner(owner), mHeads(new DataSet(this)), mLines(new DataSet(this))
{
    mHeads->setColumns(setup.headColumns);
    mHeads->attach(setup.headGrid);
    mLines->setColumns(setup.lineColumns);
    mLines->attach(setup.lineGrid);
    connect(setup.headGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HeadLinesBrowser::showLines);
    if (setup.locateBox)
        EnterFocus::onEnter(setup.locateBox, [this] { locate(); });
}

bool HeadLinesBrowser::openHeads(const PickQuery &q, int row)
{
    // The lines close first, so a failed heads query does not leave the previous head's lines on
    // screen.
    mLines->close();
    if (!mHeads->open(q.text, q.values)) {
        reportIfFailed(DbResult::failure(mHeads->lastError()), mSetup.headsFailure, mOwner);
        return false;
    }
    if (mHeads->rowCount() > 0)
        mSetup.headGrid->selectRow(qBound(0, row, mHeads->rowCount() - 1));
    // Called directly rather than left to currentRowChanged, so the lines match the heads even
    // when no row change is signalled, for example on an empty result.
    showLines();
    return true;
}

QString HeadLinesBrowser::numberAt(int row) const
{
    return mHeads->value(row, mSetup.numberField).toString().trimmed();
}

QString HeadLinesBrowser::currentNumber() const
{
    const QModelIndex current = mSetup.headGrid->currentIndex();
    if (!mHeads->isOpen() || !current.isValid())
        return QString();
    return numberAt(current.row());
}

void HeadLinesBrowser::showLines()
{
    const QString number = currentNumber();
    // Without a current row, or when the head's number is blank, the lines are closed instead of
    // queried with an empty number.
    if (number.isEmpty()) {
        mLines->close();
        return;
    }
    const PickQuery q = mSetup.lines(number);
    if (!mLines->open(q.text, q.values))
        reportIfFailed(DbResult::failure(mLines->lastError()), mSetup.linesFailure, mOwner);
}

void HeadLinesBrowser::locate()
{
    if (!mHeads->isOpen())
        return;
    locateNumber(mSetup.locateBox, mHeads, mSetup.headGrid, mSetup.numberField, mSetup.locate, mSetup.headsFailure);
}
