#pragma once
// What a status bar shows: the help text of the focused widget of its window,
// or, while that widget is a text field being edited, the field's editHelpText.
#include <string>

class eWidget;

namespace sim {

std::string statusText(const eWidget* statusBar);

}  // namespace sim
