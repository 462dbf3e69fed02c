/*
 * Builds Pango layouts and paints them with Cairo; showText goes through textLayout, so text that
 * is only measured breaks or is cut as when drawn.
 */
#include "screen/textlayout.h"

#include <algorithm>

namespace sim {

Layout textLayout(cairo_t* cr, const std::string& text, double px, double width, bool bold, bool wrap) {
    Layout layout(pango_cairo_create_layout(cr));
    CPtr<PangoFontDescription, pango_font_description_free> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), "DejaVu Sans");
    pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Pango counts in 1/1024 pixel: 20 px becomes 20480.
    pango_font_description_set_absolute_size(font.get(), px * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    // Zero or less becomes one pixel (1024 units), since Pango takes -1 as no limit and would
    // neither wrap nor cut.
    pango_layout_set_width(layout.get(), static_cast<int>(std::max(1.0, width) * PANGO_SCALE));
    if (wrap)
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    else
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    return layout;
}

int showText(cairo_t* cr, const std::string& text, double x, double y, double width, double px, bool bold,
             bool wrap) {
    Layout layout = textLayout(cr, text, px, width, bold, wrap);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    int w = 0, h = 0;
    // This is the logical size, not the ink's, so the height grows with each wrapped line.
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    return h;
}

}  // namespace sim
