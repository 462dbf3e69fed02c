// The window's key list (the ? key), drawn over a screen of two bright
// colours: nothing under the panel shows through it, and the last message
// stands under the keys whole, however long, the panel never past the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screen/keylistpanel.h"
#include "screen/screenimage.h"

namespace screen_tests {
namespace {

// Red and green squares: seen through the panel, either would part the red
// and green of its grey and near-black.
void paintCheckerboard(const sim::ScreenImage& image) {
    cairo_t* cr = cairo_create(image.surface());
    for (int y = 0; y < sim::kScreenHeight; y += 8)
        for (int x = 0; x < sim::kScreenWidth; x += 8) {
            if ((x + y) / 8 % 2)
                cairo_set_source_rgb(cr, 1, 0, 0);
            else
                cairo_set_source_rgb(cr, 0, 1, 0);
            cairo_rectangle(cr, x, y, 8, 8);
            cairo_fill(cr);
        }
    cairo_destroy(cr);
}

struct Drawn {
    sim::PanelRect panel;
    int seenThrough = 0;  // pixels of the panel whose red and green part
    int darkRows = 0;     // rows of the panel's lowest fifth that hold text
};

Drawn drawPanel(const std::string& message) {
    sim::ScreenImage image;
    paintCheckerboard(image);
    Drawn d;
    {
        cairo_t* cr = cairo_create(image.surface());
        d.panel = sim::drawKeyListPanel(cr, message);
        cairo_destroy(cr);
    }
    const int left = static_cast<int>(d.panel.x) + 1, right = static_cast<int>(d.panel.x + d.panel.w) - 1;
    const int top = static_cast<int>(d.panel.y) + 1, bottom = static_cast<int>(d.panel.y + d.panel.h) - 1;
    for (int y = top; y < bottom; ++y) {
        bool dark = false;
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = image.pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
            d.seenThrough += std::abs(r - g) > 2;
            dark = dark || r < 100;
        }
        d.darkRows += dark && y > bottom - (bottom - top) / 5;
    }
    return d;
}

TEST(KeyListPanel, IsOpaqueAndHoldsTheLastMessageWhole) {
    const std::string complaint =
        "vorbis: /home/someone/Music/A Long Folder Name/Another Level Of Folders/Yet Another One/"
        "Broken Download (the version that stopped half way).ogg: not an Ogg Vorbis stream, "
        "or one whose first page is damaged beyond what the decoder reads";
    const Drawn none = drawPanel("");
    const Drawn one = drawPanel(complaint);
    const Drawn huge = drawPanel(std::string(100000, 'x'));
    for (const Drawn* d : {&none, &one, &huge}) {
        EXPECT_EQ(d->seenThrough, 0);
        EXPECT_GE(d->panel.y, 0);
        EXPECT_LE(d->panel.y + d->panel.h, sim::kScreenHeight);
    }
    // The complaint wraps to three lines at least, all on the panel, whose
    // lowest part holds them.
    EXPECT_GE(one.panel.h - none.panel.h, 3 * 13) << one.panel.h << " against " << none.panel.h;
    EXPECT_GT(one.darkRows, 2 * 8);
    EXPECT_GT(huge.panel.h, one.panel.h);
}

}  // namespace
}  // namespace screen_tests
