#include "app/gridfooter.h"

#include "app/dataset.h"
#include "platform/core/money.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>

GridFooter::GridFooter(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), mCells(new QStandardItemModel(this))
{
    setModel(mCells);
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

GridFooter::~GridFooter() = default;

void GridFooter::attach(QTableView *grid, DataSet *rows)
{
    mGrid = grid;
    mRows = rows;
    QHeaderView *titles = grid->horizontalHeader();
    setStretchLastSection(titles->stretchLastSection());
    connect(titles, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        resizeSection(logical, size);
        keepWhole(logical);
    });
    connect(titles, &QHeaderView::sectionMoved, this, &GridFooter::followColumns);
    connect(titles, &QHeaderView::geometriesChanged, this, &GridFooter::followColumns);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { setOffset(mGrid->horizontalHeader()->offset()); });
    QAbstractItemModel *shown = rows->model();
    connect(shown, &QAbstractItemModel::modelReset, this, &GridFooter::refresh);
    // A data set fetches its rows in chunks while it opens; summing after each chunk made an
    // open of many rows quadratic, so the sums wait for the last chunk.
    connect(shown, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!mRows->sourceModel()->canFetchMore())
            refresh();
    });
    connect(shown, &QAbstractItemModel::rowsRemoved, this, &GridFooter::refresh);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &GridFooter::refresh);
    connect(rows, &DataSet::opened, this, &GridFooter::refresh);
    refresh();
}

void GridFooter::setFooter(const QString &field, Kind kind, const QString &text)
{
    mFooters.insert(field.toLower(), Cell{kind, text});
    refresh();
}

QString GridFooter::footerText(const QString &field) const
{
    if (!mRows)
        return QString();
    const int column = mRows->fieldIndex(field);
    return column < 0 ? QString() : mCells->headerData(column, Qt::Horizontal).toString();
}

void GridFooter::refresh()
{
    if (!mRows)
        return;
    const int columns = mRows->columnCount();
    const int rows = mRows->rowCount();
    mCells->setColumnCount(columns);
    for (int c = 0; c < columns; ++c) {
        QString shown;
        const auto it = mFooters.constFind(mRows->fieldName(c).toLower());
        if (it != mFooters.constEnd()) {
            switch (it->kind) {
            case Kind::Text:
                shown = it->text;
                break;
            case Kind::Count:
                shown = QString::number(rows);
                break;
            case Kind::Sum: {
                qint64 fen = 0;
                for (int r = 0; r < rows; ++r)
                    fen += Money::toFen(mRows->value(r, c).toDouble());
                shown = Money::text(fen);
                break;
            }
            case Kind::Total:
                // Every row carries the same total; none at all when nothing was found.
                shown = Money::text(rows > 0 ? Money::toFen(mRows->value(0, it->text).toDouble()) : 0);
                break;
            }
        }
        mCells->setHeaderData(c, Qt::Horizontal, shown);
    }
    followColumns();
}

void GridFooter::followColumns()
{
    if (!mGrid)
        return;
    QHeaderView *titles = mGrid->horizontalHeader();
    const int columns = qMin(count(), titles->count());
    for (int c = 0; c < columns; ++c) {
        setSectionHidden(c, titles->isSectionHidden(c));
        resizeSection(c, titles->sectionSize(c));
        keepWhole(c);
    }
    for (int v = 0; v < columns; ++v) {
        const int logical = titles->logicalIndex(v);
        if (visualIndex(logical) != v)
            moveSection(visualIndex(logical), v);
    }
    // The cells start where the grid's columns start: after its frame and its row numbers.
    const int left = mGrid->frameWidth() + (mGrid->verticalHeader()->isVisible() ? mGrid->verticalHeader()->width() : 0);
    setViewportMargins(left, 0, 0, 0);
    setOffset(titles->offset());
    // One row as high as the grid's title row.
    const int height = titles->height() > 0 ? titles->height() : titles->sizeHint().height();
    if (height > 0)
        setFixedHeight(height);
}

void GridFooter::keepWhole(int logical)
{
    if (!mGrid || logical >= count() || isSectionHidden(logical))
        return;
    QHeaderView *titles = mGrid->horizontalHeader();
    // A column hidden by a zero width stays hidden.
    if (logical >= titles->count() || titles->sectionSize(logical) == 0)
        return;
    if (mCells->headerData(logical, Qt::Horizontal).toString().isEmpty())
        return;
    // A total wider than its column's values would lose its last digits ("171" for 1717):
    // the column grows to show it whole.
    const int needed = sectionSizeFromContents(logical).width();
    if (titles->sectionSize(logical) < needed)
        titles->resizeSection(logical, needed);
}
