#pragma once

class QWidget;

// The stock browsers are tool windows centred on the screen.
namespace StockWindows {
void makeToolWindow(QWidget *w);
void centreOnScreen(QWidget *w);
} // namespace StockWindows
