#pragma once
// A count of the changes to what the screen shows: every change of a widget's
// property, place, size, visibility or focus, of a list's entries or cursor,
// of a field's text or edit, a window made or destroyed, the skin's font size,
// and what the services on screen tell (the video plane). The drawn front ends
// redraw when it has moved since they last drew. Must be used from the thread
// that runs the EventLoop.
#include <cstdint>

namespace sim {

std::uint64_t changeCount();
void noteChange();

}  // namespace sim
