#pragma once
// The window's status line, under the drawn screen: the host status in one
// line (cut with "…" where it is longer) and a thin bar of the track's
// progress. The window front end draws it, and its test draws what it expects.
#include <cairo.h>

#include "screen/hoststatus.h"
#include "screen/screenimage.h"

namespace sim {

constexpr int kStatusHeight = 28;

// Draws the strip on `cr` at y = kScreenHeight, kScreenWidth wide, over what was there.
void drawStatusStrip(cairo_t* cr, const StatusView& view);

}  // namespace sim
