#pragma once
// The one font setup of the drawn screen and the window front end: DejaVu
// Sans at an absolute pixel size, normal or bold.
#include <pango/pangocairo.h>

#include <string>

#include "screen/cptr.h"

namespace sim {

using Layout = CPtr<PangoLayout, g_object_unref>;

// A layout of `text` for `cr` in DejaVu Sans at `px` pixels, `width` pixels
// wide (longer lines are cut with "…" unless wrapping is asked for).
Layout textLayout(cairo_t* cr, const std::string& text, double px, double width, bool bold = false,
                  bool wrap = false);

// The same laid out and shown at (x, y) in the source colour of `cr`;
// returns the height it took.
int showText(cairo_t* cr, const std::string& text, double x, double y, double width, double px,
             bool bold = false, bool wrap = false);

}  // namespace sim
