/*
 * Plain value types for geometry: a rectangle stores its top-left point and size, and derives its
 * far edges on each call, so they always match the stored values.
 */
#pragma once
// Points, sizes and rectangles in pixels.

struct ePoint {
    int x = 0, y = 0;
    ePoint() = default;
    ePoint(int x_, int y_) : x(x_), y(y_) {}
    bool operator==(const ePoint& o) const { return x == o.x && y == o.y; }
};

struct eSize {
    int width = 0, height = 0;
    eSize() = default;
    eSize(int w, int h) : width(w), height(h) {}
    bool operator==(const eSize& o) const { return width == o.width && height == o.height; }
};

// Half-open rectangle: right() and bottom() are one past the last pixel.
class eRect {
public:
    eRect() = default;
    eRect(ePoint topLeft, eSize size) : pos_(topLeft), size_(size) {}
    int left() const { return pos_.x; }
    int top() const { return pos_.y; }
    // At left 10 with width 5 this is 15, while the last covered column is 14; with zero width it
    // equals left().
    int right() const { return pos_.x + size_.width; }
    int bottom() const { return pos_.y + size_.height; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    ePoint topLeft() const { return pos_; }
    eSize size() const { return size_; }

private:
    ePoint pos_;
    eSize size_;
};
