#pragma once
// The host's standard error as children's error output reaches it: copied
// without ever blocking the loop. What standard error cannot take at once (a
// full pipe, a stopped terminal, a reader that went away) is dropped, and a
// line says how much as soon as it can take one again. Must be used from the
// thread that runs the EventLoop.
#include <cstddef>

namespace sim {

void forwardToStderr(const char* data, size_t n);

// Writes the line about dropped bytes now, if there is one and standard error takes it.
void reportDroppedStderr();

}  // namespace sim
