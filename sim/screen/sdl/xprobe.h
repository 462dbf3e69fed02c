#pragma once
// Whether an X display takes a connection, within a time limit. An X server
// that is gone refuses at once; one that hangs, or a remote display that does
// not answer, would keep Xlib waiting for ever, and SDL's start in it.
#include <chrono>
#include <string>

namespace sim {

enum class XDisplayAnswer { Connected, Refused, Silent };

// `display` as DISPLAY names it. The connection is closed again at once.
XDisplayAnswer probeXDisplay(const std::string& display, std::chrono::milliseconds limit);

}  // namespace sim
