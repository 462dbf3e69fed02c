#pragma once
// The terminal front end's screen model: a grid of cells, each one character
// with its look, and a record of every text put on it, where, and whether it
// had to be cut. The front end lays the screen out on a grid and then copies
// it to the terminal; tests read the same grid.
#include <string>
#include <vector>

#include "screen/ttylook.h"

namespace sim {

struct Cell {
    // One character, UTF-8, with the marks that combine with it; empty in
    // the second cell of a wide character.
    std::string ch = " ";
    Look look = Look::Plain;
};

struct PlacedText {
    int row, col, width;  // the cells the text took
    std::string text;     // as asked
    bool cut;             // it did not fit its room
    bool mayCut;          // cutting it is expected (a long path, a long status line)
    int layer;            // what is drawn over what: a window, the status lines, the key list
};

class TextGrid {
public:
    // An ASCII grid holds ASCII only (asciiText), for a terminal whose
    // character set is not UTF-8.
    TextGrid(int cols, int rows, bool ascii = false);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    const Cell& at(int row, int col) const { return cells_[static_cast<size_t>(row * cols_ + col)]; }

    // Writes `text` at (row, col) in at most `room` cells (textfit.h counts
    // them), cut at its end with "…" ("..." in ASCII) when longer (or at its
    // start, with `keepEnd`). Cells off the grid are dropped, and count as
    // cut. Control characters show as blanks.
    void put(int row, int col, const std::string& text, int room, Look look, bool keepEnd = false,
             bool mayCut = false);
    // Paints `width` blank cells.
    void fill(int row, int col, int width, Look look);
    // Draws a box's edge round the `width` x `height` cells at (row, col), in
    // them: a line with its corners (ASCII: - | +). Not text: nothing is placed.
    void frame(int row, int col, int width, int height, Look look);
    // Changes the look of cells already written.
    void setLook(int row, int col, int width, Look look);

    // What is put from now on lies over what was put before.
    void beginLayer() { ++layer_; }

    const std::vector<PlacedText>& placed() const { return placed_; }
    // One row's characters.
    std::string rowText(int row) const;

private:
    bool onGrid(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
    void set(int row, int col, Cell cell);

    int cols_, rows_;
    bool ascii_;
    std::vector<Cell> cells_;
    std::vector<PlacedText> placed_;
    int layer_ = 0;
};

}  // namespace sim
