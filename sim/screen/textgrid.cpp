#include "screen/textgrid.h"

#include <algorithm>

#include "screen/textfit.h"

namespace sim {
namespace {

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The characters of `s`, each as its UTF-8 bytes; control characters as blanks.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        while (i + n < s.size() && isContinuation(s[i + n])) ++n;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out.push_back(c < 0x20 || c == 0x7f ? " " : s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

TextGrid::TextGrid(int cols, int rows, bool ascii)
    : cols_(std::max(0, cols)),
      rows_(std::max(0, rows)),
      ascii_(ascii),
      cells_(static_cast<size_t>(cols_ * rows_)) {}

void TextGrid::put(int row, int col, const std::string& text, int room, Look look, bool keepEnd,
                   bool mayCut) {
    const std::string drawn = ascii_ ? asciiText(text) : text;
    bool cut = cellCount(drawn) > room;
    const char* mark = ascii_ ? "..." : "\u2026";
    const std::string shown = keepEnd ? cutStart(drawn, room, mark) : cutEnd(drawn, room, mark);
    const std::vector<std::string> chars = characters(shown);
    int c = col;
    for (const std::string& ch : chars) {
        if (row < 0 || row >= rows_ || c < 0 || c >= cols_)
            cut = true;
        else
            cells_[static_cast<size_t>(row * cols_ + c)] = Cell{ch, look};
        ++c;
    }
    placed_.push_back(PlacedText{row, col, static_cast<int>(chars.size()), text, cut, mayCut, layer_});
}

void TextGrid::fill(int row, int col, int width, Look look) {
    if (row < 0 || row >= rows_) return;
    for (int c = std::max(0, col); c < std::min(cols_, col + width); ++c)
        cells_[static_cast<size_t>(row * cols_ + c)] = Cell{" ", look};
}

void TextGrid::frame(int row, int col, int width, int height, Look look) {
    if (width < 2 || height < 2) return;
    const auto set = [&](int r, int c, const char* utf8, const char* ascii) {
        if (r >= 0 && r < rows_ && c >= 0 && c < cols_)
            cells_[static_cast<size_t>(r * cols_ + c)] = Cell{ascii_ ? ascii : utf8, look};
    };
    const int bottom = row + height - 1, right = col + width - 1;
    for (int c = col + 1; c < right; ++c) {
        set(row, c, "\u2500", "-");
        set(bottom, c, "\u2500", "-");
    }
    for (int r = row + 1; r < bottom; ++r) {
        set(r, col, "\u2502", "|");
        set(r, right, "\u2502", "|");
    }
    set(row, col, "\u250C", "+");
    set(row, right, "\u2510", "+");
    set(bottom, col, "\u2514", "+");
    set(bottom, right, "\u2518", "+");
}

void TextGrid::setLook(int row, int col, int width, Look look) {
    if (row < 0 || row >= rows_) return;
    for (int c = std::max(0, col); c < std::min(cols_, col + width); ++c)
        cells_[static_cast<size_t>(row * cols_ + c)].look = look;
}

std::string TextGrid::rowText(int row) const {
    std::string out;
    for (int c = 0; c < cols_; ++c) out += at(row, c).ch;
    return out;
}

}  // namespace sim
