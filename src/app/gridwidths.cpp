#include "app/gridwidths.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace GridWidths {

void fitContent(QTableView *grid)
{
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    QHeaderView *header = grid->horizontalHeader();
    const QFontMetrics metrics(grid->font());
    // The cell's margins and the grid line.
    const int padding = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
    // Enough rows to see what a column holds; a list of thousands is not measured whole.
    const int rows = qMin(model->rowCount(), 500);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) == 0)
            continue;
        int wanted = header->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r)
            wanted = qMax(wanted, metrics.horizontalAdvance(model->index(r, c).data().toString()) + padding);
        if (wanted > grid->columnWidth(c))
            grid->setColumnWidth(c, wanted);
    }
}

} // namespace GridWidths
