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

// Why a display that refused did, from a connection of our own to where
// Xlib goes (Xlib says nothing of it): "no such socket /tmp/.X11-unix/X77",
// "refused by its socket ...", "refused by HOST port 6077", "unknown host
// HOST", or, where the connection is taken, "the X server refused this
// client (see XAUTHORITY)".
std::string whyXDisplayRefused(const std::string& display);

}  // namespace sim
