#pragma once
// How many child processes the host's containers have started that have not
// yet ended (or whose failed start is still to be reported): what a key
// script's wait:exit may still see end. Must be used from the thread that
// runs the EventLoop.
#include <cstddef>

namespace sim {

std::size_t runningChildCount();

}  // namespace sim
