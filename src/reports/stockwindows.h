#pragma once

class QWidget;

// The stock browsers are tool windows centred on the screen.
namespace StockWindows {
void makeToolWindow(QWidget *w);
void centreOnScreen(QWidget *w);
// Centred on the window of its parent (the main window for the report windows); a window
// without a parent stays where it is.
void centreOnParentWindow(QWidget *w);
} // namespace StockWindows
