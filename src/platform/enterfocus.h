#pragma once

#include <functional>

class QWidget;

// Enter in a field moves the focus to the next control, as on the old forms; the key itself
// is swallowed so it neither closes a dialog nor presses its default button.
namespace EnterFocus {

// Applies to the input fields (edits, combo boxes, spin and date boxes, check boxes, grids)
// inside `window` that exist now.
void install(QWidget *window);

// Moves the focus on from `from` as Enter does, for a window whose own Enter step in a field
// ends by moving on.
void next(QWidget *from);

// Enter (Return or the keypad's Enter, whatever modifiers are held) in `field` runs `step`
// instead of reaching the field: a locate or search box that acts on Enter.
void onEnter(QWidget *field, std::function<void()> step);

// Enter on a focused push or tool button presses it, in every window of the program (the
// buttons of the old forms do not press themselves on Enter; only Space did). Installed once,
// on the application.
void pressFocusedButtons();

} // namespace EnterFocus
