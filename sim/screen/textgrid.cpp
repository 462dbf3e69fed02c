/*
 * Keeps the screen as one row-by-row array of cells, which text, fills and frames all write
 * through a single setter that keeps wide characters whole. Writes off the grid are clipped, not
 * refused. Text is also logged with its place, layer and whether it was cut, so a layout can be
 * checked without a terminal.
 */
#include "screen/textgrid.h"

#include <algorithm>

#include "screen/textfit.h"

namespace sim {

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
    int c = col;
    for (const Glyph& g : glyphs(shown)) {
        // Both ends are tested, so a wide character with one half off the grid is dropped whole.
        if (!onGrid(row, c) || !onGrid(row, c + g.cells - 1)) {
            cut = true;
        } else {
            set(row, c, Cell{g.shown, look});
            // The first set has already blanked an empty cell here, so this one does not take the
            // new character for an old one and wipe it.
            if (g.cells == 2) set(row, c + 1, Cell{"", look});
        }
        c += g.cells;
    }
    placed_.push_back(PlacedText{row, col, c - col, text, cut, mayCut, layer_});
}

// A wide character's two cells go together: writing either blanks the other.
void TextGrid::set(int row, int col, Cell cell) {
    Cell& here = cells_[static_cast<size_t>(row * cols_ + col)];
    // An empty cell is the right half of a wide character, so its left half goes; below, an empty
    // neighbour means this cell was the left half.
    if (here.ch.empty() && col > 0) cells_[static_cast<size_t>(row * cols_ + col - 1)].ch = " ";
    if (col + 1 < cols_ && cells_[static_cast<size_t>(row * cols_ + col + 1)].ch.empty())
        cells_[static_cast<size_t>(row * cols_ + col + 1)].ch = " ";
    here = std::move(cell);
}

void TextGrid::fill(int row, int col, int width, Look look) {
    if (row < 0 || row >= rows_) return;
    for (int c = std::max(0, col); c < std::min(cols_, col + width); ++c) set(row, c, Cell{" ", look});
}

void TextGrid::frame(int row, int col, int width, int height, Look look) {
    // Two by two is the least that holds four corners; the edge loops then draw nothing.
    if (width < 2 || height < 2) return;
    const auto edge = [&](int r, int c, const char* utf8, const char* ascii) {
        if (onGrid(r, c)) set(r, c, Cell{ascii_ ? ascii : utf8, look});
    };
    const int bottom = row + height - 1, right = col + width - 1;
    for (int c = col + 1; c < right; ++c) {
        edge(row, c, "\u2500", "-");
        edge(bottom, c, "\u2500", "-");
    }
    for (int r = row + 1; r < bottom; ++r) {
        edge(r, col, "\u2502", "|");
        edge(r, right, "\u2502", "|");
    }
    edge(row, col, "\u250C", "+");
    edge(row, right, "\u2510", "+");
    edge(bottom, col, "\u2514", "+");
    edge(bottom, right, "\u2518", "+");
}

void TextGrid::setLook(int row, int col, int width, Look look) {
    if (row < 0 || row >= rows_) return;
    for (int c = std::max(0, col); c < std::min(cols_, col + width); ++c)
        cells_[static_cast<size_t>(row * cols_ + c)].look = look;
}

// The right half of a wide character adds nothing, so an offset in the result is not a column.
std::string TextGrid::rowText(int row) const {
    std::string out;
    for (int c = 0; c < cols_; ++c) out += at(row, c).ch;
    return out;
}

}  // namespace sim
