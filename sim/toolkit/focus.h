#pragma once
// The focus rule of the stand-in's windows. A widget can take the focus when it
// was made with takefocus != 0 and it and its parents up to the window are in
// their shown state. Candidates are the window's descendants in creation order
// (parents before their children).
class eWidget;

namespace sim {

// True when `w` and every parent of it below `window` are in their shown state.
bool shownWithin(const eWidget* w, const eWidget* window);

// The first widget of `window` that can take the focus, or null.
eWidget* firstFocusable(eWidget* window);

// Moves the focus of `window` to the next (step > 0) or previous (step < 0)
// widget that can take it, wrapping at the ends; with no focus yet, to the
// first (or last). Returns true when some widget can take the focus.
bool moveFocus(eWidget* window, int step);

}  // namespace sim
