/*
 * Owns the cairo surface the screen is drawn on and gives access to its pixels, directly, one by
 * one or as a PNG file.
 */
#include "screen/screenimage.h"

namespace sim {

ScreenImage::ScreenImage()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight)) {}

const unsigned char* ScreenImage::data() const {
    // Completes pending drawing before the memory is read.
    cairo_surface_flush(surface_.get());
    return cairo_image_surface_get_data(surface_.get());
}

int ScreenImage::stride() const {
    return cairo_image_surface_get_stride(surface_.get());
}

// Outside the screen the result is 0, the same as black. The mask drops the top byte, which RGB24
// leaves unused.
std::uint32_t ScreenImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
    const unsigned char* row = data() + static_cast<long>(y) * stride();
    std::uint32_t value;
    __builtin_memcpy(&value, row + 4 * x, 4);
    return value & 0xFFFFFF;
}

bool ScreenImage::writePng(const std::string& path, std::string* error) const {
    const cairo_status_t st = cairo_surface_write_to_png(surface_.get(), path.c_str());
    if (st == CAIRO_STATUS_SUCCESS) return true;
    if (error) *error = cairo_status_to_string(st);
    return false;
}

}  // namespace sim
