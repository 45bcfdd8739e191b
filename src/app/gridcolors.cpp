/*
 * Converts Windows colour values to QColor and gives grids one fixed selection colour.
 */
#include "app/gridcolors.h"

#include <QAbstractItemView>
#include <QPalette>

namespace GridColors {

QColor fromWindowsValue(int bgr)
{
    // Red comes from the low byte and blue from the high byte, so 0x0000FF gives pure red.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void paintSelectedRows(QAbstractItemView *grid)
{
    QPalette p = grid->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, fromWindowsValue(12615808));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    grid->setPalette(p);
}

} // namespace GridColors
