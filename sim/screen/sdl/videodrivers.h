#pragma once
// Which of SDL's video drivers may open the window, decided before SDL
// starts. Left to itself SDL passes over a display it cannot open and falls
// back to a driver that draws nowhere (offscreen): boxsim would then wait for
// keys from a window nobody sees.
#include <chrono>
#include <string>

namespace sim {

struct VideoDrivers {
    std::string list;        // for SDL_HINT_VIDEODRIVER, comma-separated; empty: none can
    std::string error;       // why not, when `list` is empty
    std::string passedOver;  // the X display, when it failed and another display is left
};

// The drivers SDL_VIDEODRIVER names, or else those of the displays that
// DISPLAY and WAYLAND_DISPLAY name; x11 only when its display answers within
// `limit`.
VideoDrivers chooseVideoDrivers(std::chrono::milliseconds limit);

// What the window could not be opened on, for the refusal: "the X display
// :0", "the Wayland display wayland-0", or "a window" when SDL had a choice.
std::string windowPlace(const std::string& drivers);

}  // namespace sim
