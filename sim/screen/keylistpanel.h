#pragma once
// The window front end's key list (the ? key): the key table on an opaque
// panel over the drawn screen, and under it the last host message whole,
// which the status line may show only in brief.
#include <cairo.h>

#include <string>

namespace sim {

struct PanelRect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Draws the panel on `cr`, whose surface is the drawn screen (its size);
// returns where the panel lies.
PanelRect drawKeyListPanel(cairo_t* cr, const std::string& wholeMessage);

}  // namespace sim
