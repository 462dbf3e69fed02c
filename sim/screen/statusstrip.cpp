/*
 * Paints the strip from back to front: background, text, then the progress bar over its bottom
 * three pixels.
 */
#include "screen/statusstrip.h"

#include "screen/textlayout.h"

namespace sim {

void drawStatusStrip(cairo_t* cr, const StatusView& view) {
    constexpr int bottom = kScreenHeight + kStatusHeight;
    cairo_rectangle(cr, 0, kScreenHeight, kScreenWidth, kStatusHeight);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.85, 0.87, 0.90);
    // The text keeps 8 pixels free at either side, hence the width less 16.
    const std::string line = view.message.empty() ? view.playing : view.playing + "  |  " + view.message;
    showText(cr, line, 8, kScreenHeight + 5, kScreenWidth - 16, 14);
    // A negative progress means no bar; otherwise it is a fraction of the width, so 0.25 fills a
    // quarter.
    if (view.progress < 0) return;
    cairo_rectangle(cr, 0, bottom - 3, kScreenWidth, 3);
    cairo_set_source_rgb(cr, 0.25, 0.26, 0.30);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, bottom - 3, kScreenWidth * view.progress, 3);
    cairo_set_source_rgb(cr, 0.95, 0.62, 0.15);
    cairo_fill(cr);
}

}  // namespace sim
