#pragma once
// The terminal screen laid out on a TextGrid: the 720 x 576 screen scaled to
// the terminal's cells, the visible windows oldest first, each with its title
// row and its widgets at the cell their place scales to; the host status line
// and the key hint under it; the key list over it all on request, with the
// last message whole under it. Message boxes
// lay each paragraph of their text out anew and grow to hold it. Below the smallest
// terminal that shows every text whole, centred lines name the size needed
// and how to leave.
#include <string>
#include <vector>

#include "screen/textgrid.h"

namespace sim {

constexpr int kTtyMinCols = 80;
constexpr int kTtyMinRows = 24;

// What the terminal shows besides the widgets.
struct TtyExtras {
    std::string playing;   // "▶ vorbis a.ogg  01:12 / 03:05", or "nothing playing"
    double progress = -1;  // 0..1 of the track, or below 0 when unknown
    std::string message;   // the last host message, or empty, in brief
    bool keyList = false;
    std::string wholeMessage;  // the last message whole, for the key list
    bool windowEdges = false;  // a line round each window, where no colour sets it apart
};

// True when the last message showed whole (or there is none): uncut on the
// status line, or with the key list, every line of it under the keys.
bool layOutTtyScreen(TextGrid& grid, const TtyExtras& extras);

// What a terminal too small for the screen shows: the size it needs, and how
// to leave, each a line of its own before they are fitted to the width.
std::vector<std::string> tooSmallLines(int cols, int rows);

}  // namespace sim
