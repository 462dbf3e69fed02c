#pragma once
// Snapshots read back as pixels (cairo), for the screen suites that draw.
#include <cairo.h>

#include <cstdint>
#include <string>

#include "screen_fixture.h"

namespace screen_tests {

// A PNG file read back.
class Png {
public:
    explicit Png(const std::string& path);
    ~Png();
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool loaded() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    std::uint32_t pixel(int x, int y) const;  // 0xRRGGBB

private:
    cairo_surface_t* surface_ = nullptr;
};

int red(std::uint32_t p);
int green(std::uint32_t p);
int blue(std::uint32_t p);

}  // namespace screen_tests
