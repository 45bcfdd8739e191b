#pragma once

class QWidget;

// Closing `window` first slides it downward by its own height over `durationMs`, then closes
// it for real. A window inside an MDI frame takes its frame along; a close asked for while it
// slides changes nothing; a hidden window closes at once.
namespace SlideOut {

void install(QWidget *window, int durationMs);

} // namespace SlideOut
