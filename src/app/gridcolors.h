#pragma once

#include <QColor>

class QAbstractItemView;

namespace GridColors {

// A colour as the window descriptions give it: a Windows colour value, blue in the high byte
// and red in the low one (12615808 is #8080C0).
QColor fromWindowsValue(int bgr);

// Selected rows drawn in white on the descriptions' selection colour 12615808, whether the
// grid has the focus or not.
void paintSelectedRows(QAbstractItemView *grid);

} // namespace GridColors
