#pragma once

// Ties every menu item and toolbar button to the window it opens. Called once before the
// main window is used (main() and the tests that click menu items).
void wireMenus();
