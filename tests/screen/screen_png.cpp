/*
 * Loads a PNG through cairo and hands out single pixels, which red, green and blue split into
 * channels of 0 to 255.
 */
#include "screen_png.h"

#include <cstring>

namespace screen_tests {

Png::Png(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns an error surface, not null; it is released here and surface_ stays
    // null, so sizes and pixels read as 0.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        surface_ = s;
    else
        cairo_surface_destroy(s);
}

Png::~Png() {
    if (surface_) cairo_surface_destroy(surface_);
}

int Png::width() const {
    return surface_ ? cairo_image_surface_get_width(surface_) : 0;
}

int Png::height() const {
    return surface_ ? cairo_image_surface_get_height(surface_) : 0;
}

std::uint32_t Png::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) +
                               static_cast<long>(y) * cairo_image_surface_get_stride(surface_);
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    // The top byte, alpha or unused, is dropped: 0xFF102030 gives 0x102030. Black therefore equals
    // the 0 for a point outside.
    return v & 0xFFFFFF;
}

int red(std::uint32_t p) {
    return static_cast<int>(p >> 16 & 0xFF);
}
int green(std::uint32_t p) {
    return static_cast<int>(p >> 8 & 0xFF);
}
int blue(std::uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

}  // namespace screen_tests
