/*
 * Composes one frame in layers on a caller's image: first the video plane, which covers each
 * pixel, then the windows on top. That order matters, since a later plane would paint over the
 * windows. A snapshot takes the same path with an image of its own, so it shows the screen as it
 * stands at the call.
 */
#include "screen/render.h"

#include "eskin.h"
#include "ewidget.h"
#include "screen/painter.h"
#include "screen/stillpicture.h"
#include "screen/videoplane.h"
#include "toolkit/registry.h"
#include "toolkit/skin.h"

namespace sim {
namespace {

// What the live programme stands in for: a calm grey test pattern.
void neutralPattern(cairo_t* cr) {
    CPtr<cairo_pattern_t, cairo_pattern_destroy> bg(cairo_pattern_create_radial(
        kScreenWidth / 2.0, kScreenHeight / 2.0, 40, kScreenWidth / 2.0, kScreenHeight / 2.0, 460));
    // The corners lie about 461 pixels from the centre, just past the outer radius of 460, where
    // cairo extends the last colour.
    cairo_pattern_add_color_stop_rgb(bg.get(), 0, 0.36, 0.38, 0.42);
    cairo_pattern_add_color_stop_rgb(bg.get(), 1, 0.16, 0.17, 0.20);
    cairo_set_source(cr, bg.get());
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    cairo_set_line_width(cr, 1);
    for (int x = 0; x <= kScreenWidth; x += 48) {
        // The half pixel centres the one-pixel line on a pixel column, so it stays sharp.
        cairo_move_to(cr, x + 0.5, 0);
        cairo_line_to(cr, x + 0.5, kScreenHeight);
    }
    for (int y = 0; y <= kScreenHeight; y += 48) {
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, kScreenWidth, y + 0.5);
    }
    // One stroke for the whole grid keeps crossings from being blended twice; it also clears the
    // path before the circle.
    cairo_stroke(cr);
    cairo_arc(cr, kScreenWidth / 2.0, kScreenHeight / 2.0, 200, 0, 2 * kPi);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void videoPlane(cairo_t* cr) {
    const VideoPlane& plane = currentVideoPlane();
    cairo_surface_t* still =
        plane.shows == VideoPlane::Shows::Still ? cachedStillPicture(plane.stillFile) : nullptr;
    if (plane.shows == VideoPlane::Shows::Live) {
        neutralPattern(cr);
    } else if (still) {
        cairo_save(cr);
        // Each axis scales by itself, so a 1440 x 576 still gets 0.5 and 1 and fills the screen.
        cairo_scale(cr, static_cast<double>(kScreenWidth) / cairo_image_surface_get_width(still),
                    static_cast<double>(kScreenHeight) / cairo_image_surface_get_height(still));
        cairo_set_source_surface(cr, still, 0, 0);
        // The filter belongs to the source pattern, so it is set after the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        // Parked, or a still picture the decoder cannot show: nothing on the plane.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
}

}  // namespace

void renderScreen(ScreenImage& image) {
    CPtr<cairo_t, cairo_destroy> cr(cairo_create(image.surface()));
    videoPlane(cr.get());
    Painter painter(cr.get(), eSkin::getActive()->queryValue("fontsize", kDefaultFontSize));
    for (const eWidget* w : topLevelWindows())
        if (w->isVisible()) painter.window(*w);
    cairo_surface_flush(image.surface());
}

bool drawsSnapshots(std::string*) {
    return true;
}

bool writeSnapshot(const std::string& path, std::string* error) {
    ScreenImage image;
    renderScreen(image);
    return image.writePng(path, error);
}

}  // namespace sim
