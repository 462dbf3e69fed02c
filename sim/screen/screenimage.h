#pragma once
// The box's TV screen as an image: 720 x 576 pixels, 32 bits each (cairo's
// native-endian ARGB32), drawn by renderScreen().
#include <cairo.h>

#include <cstdint>
#include <string>

#include "screen/cptr.h"
#include "screen/screensize.h"

namespace sim {

constexpr double kPi = 3.14159265358979323846;

class ScreenImage {
public:
    ScreenImage();

    cairo_surface_t* surface() const { return surface_.get(); }
    // The pixel at (x, y) as 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const;
    const unsigned char* data() const;
    int stride() const;

    // Writes a PNG file; false with `error` set when it could not.
    bool writePng(const std::string& path, std::string* error) const;

private:
    CPtr<cairo_surface_t, cairo_surface_destroy> surface_;
};

}  // namespace sim
