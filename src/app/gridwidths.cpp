#include "app/gridwidths.h"

#include "app/dataset.h"
#include "app/windows.h"

#include <QAbstractItemDelegate>
#include <QList>
#include <QPair>
#include <QHeaderView>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// What the grid hands its delegate to draw a cell: its font (a style sheet's too), its
// alignment and elision, so a cell is measured as it is drawn.
QStyleOptionViewItem cellOption(QTableView *grid)
{
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.state &= ~QStyle::State_HasFocus;
    option.font = grid->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int icon = grid->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid);
    option.decorationSize = grid->iconSize().isValid() ? grid->iconSize() : QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = grid->textElideMode();
    option.locale = grid->locale();
    option.widget = grid;
    return option;
}

int valueWidth(QTableView *grid, const QStyleOptionViewItem &option, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    QAbstractItemDelegate *delegate = grid->itemDelegateForIndex(index);
    if (!delegate || index.data(Qt::DisplayRole).toString().isEmpty())
        return 0;
    // The grid line beside the cell.
    return delegate->sizeHint(option, index).width() + (grid->showGrid() ? 1 : 0);
}

// `spread`: how many rows the sample over the rest of the result is taken from (-1: all there).
int measure(QTableView *grid, int column, int firstExtra, int lastExtra, int spread = -1)
{
    const QAbstractItemModel *model = grid->model();
    grid->ensurePolished();
    grid->horizontalHeader()->ensurePolished();
    const QStyleOptionViewItem option = cellOption(grid);
    const int rows = model->rowCount();
    int values = 0;
    for (int r = 0; r < qMin(rows, GridWidths::kRowsMeasured) && values < GridWidths::kLimit; ++r)
        values = qMax(values, valueWidth(grid, option, r, column));
    for (int r = qMax(firstExtra, GridWidths::kRowsMeasured); r <= qMin(lastExtra, rows - 1) && values < GridWidths::kLimit; ++r)
        values = qMax(values, valueWidth(grid, option, r, column));
    // Rows spread over the rest of the result as well: a title click brings other rows to the
    // top without widening the columns, and the five-digit ids or long names among them should
    // not come up cut to "17…" when the first rows happened to hold short ones.
    const int sampled = spread < 0 ? rows : qMin(spread, rows);
    if (sampled > GridWidths::kRowsMeasured) {
        const double step = double(sampled - GridWidths::kRowsMeasured) / GridWidths::kRowsSpread;
        for (int i = 0; i < GridWidths::kRowsSpread && values < GridWidths::kLimit; ++i) {
            const int r = GridWidths::kRowsMeasured + int(i * step);
            if (r >= sampled)
                break;
            values = qMax(values, valueWidth(grid, option, r, column));
        }
    }
    return qMax(grid->horizontalHeader()->sectionSizeHint(column), qMin(values, GridWidths::kLimit));
}

bool widen(QTableView *grid, int firstExtra, int lastExtra, int spread = -1)
{
    if (!grid->model())
        return false;
    bool widened = false;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // A column hidden by a zero width stays hidden.
        if (grid->isColumnHidden(c) || grid->columnWidth(c) == 0)
            continue;
        const int wanted = measure(grid, c, firstExtra, lastExtra, spread);
        if (wanted > grid->columnWidth(c)) {
            grid->setColumnWidth(c, wanted);
            widened = true;
        }
    }
    return widened;
}

// Widens the shown columns of `grid` for the values of rows `first` to `last` (the rows in view
// after a scroll); the first rows and the titles were measured when the rows came.
bool widenForRows(QTableView *grid, int first, int last)
{
    const QStyleOptionViewItem option = cellOption(grid);
    bool widened = false;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) == 0)
            continue;
        int values = 0;
        for (int r = first; r <= last && values < GridWidths::kLimit; ++r)
            values = qMax(values, valueWidth(grid, option, r, c));
        const int wanted = qMin(values, GridWidths::kLimit);
        if (wanted > grid->columnWidth(c)) {
            grid->setColumnWidth(c, wanted);
            widened = true;
        }
    }
    return widened;
}

// Fits the columns of one grid after its rows changed, once the changes of one pass of the
// event loop are in (a list filled row by row is measured once).
class Follower : public QObject
{
public:
    explicit Follower(QTableView *grid) : QObject(grid), mGrid(grid)
    {
        setObjectName(QStringLiteral("gridWidthsFollower"));
        mTimer.setSingleShot(true);
        mTimer.setInterval(0);
        connect(&mTimer, &QTimer::timeout, this, &Follower::fit);
        mRowNumbers.setSingleShot(true);
        mRowNumbers.setInterval(0);
        connect(&mRowNumbers, &QTimer::timeout, this, [this] {
            if (mGrid)
                Windows::showGrownColumns(mGrid);
        });
        grid->verticalHeader()->installEventFilter(this);
        // Rows scrolled into view (Ctrl+End, the scroll bar dragged, a row located) are measured
        // too: a long id or a date far down the rows is not cut to "4…".
        mInView.setSingleShot(true);
        mInView.setInterval(0);
        connect(&mInView, &QTimer::timeout, this, &Follower::fitInView);
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, &mInView, qOverload<>(&QTimer::start));
        watch();
    }

    // The grid may have been given another model since.
    void watch()
    {
        QAbstractItemModel *model = mGrid->model();
        if (model == mModel)
            return;
        if (mModel)
            disconnect(mModel, nullptr, this, nullptr);
        mModel = model;
        mWidth = mGrid->horizontalHeader()->length();
        if (!model)
            return;
        // A data set's rows are read, never typed: the columns are fitted to its first rows
        // when they come, and to the rows scrolled into view.
        mReadRows = DataSet::shownBy(model) != nullptr;
        // The rows there when the result came are the ones sampled: those read beside the
        // program until the fit runs would make the widths depend on how fast they came. Asked
        // of the model that says so (the grid may be on its way out when a model it owns resets).
        const auto all = [this, model] {
            mSpread = model->rowCount();
            changed(0, -1);
        };
        connect(model, &QAbstractItemModel::modelReset, this, all);
        // The same rows put in another order (a title click) keep the widths: other values in
        // the first rows once widened the columns, moved the titles under the mouse, and a
        // second click sorted the column beside the one meant. A data set's layout changes
        // only so (its proxy passes the change on without saying it was a sort).
        connect(model, &QAbstractItemModel::layoutChanged, this,
                [this, all](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
                    if (hint != QAbstractItemModel::VerticalSortHint && !mReadRows)
                        all();
                });
        connect(model, &QAbstractItemModel::columnsInserted, this, all);
        connect(model, &QAbstractItemModel::headerDataChanged, this, all);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { changed(first, last); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) { changed(from.row(), to.row()); });
        all();
    }

protected:
    // The row numbers widen with the rows read (six digits after Ctrl+End on a year's
    // register), and the columns beside them lose that room: the window grows for it as for a
    // widened column, or gives back room columns hold beyond their content, so no column is
    // pushed under the edge (the first one cut when the grid then scrolled to the last).
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && mGrid && watched == mGrid->verticalHeader()) {
            const auto *resize = static_cast<const QResizeEvent *>(event);
            if (resize->oldSize().width() >= 0 && resize->size().width() > resize->oldSize().width())
                mRowNumbers.start();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void changed(int first, int last)
    {
        const bool few = last >= first && last - first < GridWidths::kRowsMeasured;
        // The rest of a data set's rows arrive beside the program in blocks, a short one at the
        // end: measured then, it widened the columns under the user's mouse (during a title
        // click, which reads every row first).
        if (mReadRows && last >= first && first >= GridWidths::kRowsMeasured)
            return;
        // A block of rows read past the first ones (a long result read as it scrolls, or all of
        // it for a printout) leaves the measured rows as they are.
        if (!few && last >= first && first >= GridWidths::kRowsMeasured)
            return;
        // Rows beyond the first ones count when they were typed or filled, a few at a time;
        // only those: merged with the whole grid's change they once made the next fit measure
        // every row of a year's result.
        if (few) {
            const bool merge = mPending && mLast >= mFirst && qMax(mLast, last) - qMin(mFirst, first) < 2 * GridWidths::kRowsMeasured;
            mFirst = merge ? qMin(mFirst, first) : first;
            mLast = merge ? qMax(mLast, last) : last;
        } else if (!mPending) {
            mFirst = 0;
            mLast = -1;
        }
        mPending = true;
        mTimer.start();
    }

    void fitInView()
    {
        if (!mGrid || !mGrid->model())
            return;
        const int first = mGrid->rowAt(0);
        if (first < 0)
            return;
        int last = mGrid->rowAt(mGrid->viewport()->height() - 1);
        if (last < 0)
            last = mGrid->model()->rowCount() - 1;
        if (widenForRows(mGrid, first, last))
            Windows::showGrownColumns(mGrid);
        mWidth = mGrid->horizontalHeader()->length();
    }

    void fit()
    {
        mPending = false;
        if (!mGrid)
            return;
        widen(mGrid, mFirst, mLast, mSpread);
        const int width = mGrid->horizontalHeader()->length();
        // Wider than before: the window shows the grown columns when it has room.
        if (width > mWidth)
            Windows::showGrownColumns(mGrid);
        mWidth = width;
    }

    QPointer<QTableView> mGrid;
    QPointer<QAbstractItemModel> mModel;
    QTimer mTimer;
    QTimer mRowNumbers; // the row numbers widened
    QTimer mInView;     // rows scrolled into view
    bool mPending = false;
    bool mReadRows = false; // the grid shows a data set
    int mFirst = 0, mLast = -1;
    int mSpread = -1; // the rows the spread sample is taken from
    int mWidth = 0;
};

} // namespace

namespace GridWidths {

int wanted(QTableView *grid, int column)
{
    return grid->model() ? measure(grid, column, 0, -1) : 0;
}

bool fitContent(QTableView *grid)
{
    return widen(grid, 0, -1);
}

int giveBack(QTableView *grid, int needed)
{
    if (!grid->model() || needed <= 0)
        return 0;
    QList<QPair<int, int>> excess; // (pixels beyond what it shows, column)
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) == 0)
            continue;
        const int spare = grid->columnWidth(c) - measure(grid, c, 0, -1);
        if (spare > 0)
            excess.append({spare, c});
    }
    std::sort(excess.begin(), excess.end(), std::greater<>());
    int given = 0;
    for (const auto &[spare, c] : std::as_const(excess)) {
        if (given >= needed)
            break;
        const int take = qMin(spare, needed - given);
        grid->setColumnWidth(c, grid->columnWidth(c) - take);
        given += take;
    }
    return given;
}

void follow(QTableView *grid)
{
    if (auto *follower = grid->findChild<Follower *>(QStringLiteral("gridWidthsFollower"), Qt::FindDirectChildrenOnly))
        follower->watch();
    else
        new Follower(grid);
}

} // namespace GridWidths
