#pragma once

class QWidget;

// The hidden selection box several windows carry: a check box that stays invisible until the
// user double-clicks a given area of the window, and then stays visible until the window
// closes. What ticking it does is each window's own business.
namespace HiddenBox {

// Hides `box` now; a double-click on `area` itself (not on a control inside it) shows it.
void revealOnDoubleClick(QWidget *area, QWidget *box);

} // namespace HiddenBox
