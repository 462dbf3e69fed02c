/*
 * Works out from the environment which SDL drivers are worth trying, and words the messages for
 * when none is. An explicit SDL_VIDEODRIVER list comes first, the displays named in the
 * environment second; x11 stays on the list only if a probe connects. The result carries either a
 * driver list or an error, and a note when x11 was dropped but others remain.
 */
#include "screen/sdl/videodrivers.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "screen/sdl/xprobe.h"

namespace sim {
namespace {

// An unset variable reads as empty, since a std::string cannot be built from getenv's null.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    // Empty parts are dropped, so ",x11,,wayland" gives two drivers and a lone "," counts as no
    // choice at all.
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string joinWithCommas(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
    return text;
}

}  // namespace

VideoDrivers chooseVideoDrivers(std::chrono::milliseconds limit) {
    const std::string x = environment("DISPLAY"), wayland = environment("WAYLAND_DISPLAY");
    std::vector<std::string> drivers = splitAtCommas(environment("SDL_VIDEODRIVER"));
    if (drivers.empty()) {
        if (!x.empty()) drivers.push_back("x11");
        if (!wayland.empty()) drivers.push_back("wayland");
    }
    if (drivers.empty()) return {"", "no display to open a window on (DISPLAY is not set)", ""};
    const auto x11 = std::find(drivers.begin(), drivers.end(), "x11");
    // Without x11 there is nothing to probe, so this path never waits.
    if (x11 == drivers.end()) return {joinWithCommas(drivers), "", ""};
    const XDisplayAnswer answer = probeXDisplay(x, limit);
    if (answer == XDisplayAnswer::Connected) return {joinWithCommas(drivers), "", ""};
    const std::string display = "the X display " + (x.empty() ? "(DISPLAY is not set)" : x);
    const long seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    const std::string silent = " did not answer within " + std::to_string(seconds) + " s";
    // Another display named as well may still take the window.
    drivers.erase(x11);
    // The note tells the two failures apart: a refusal gives just "the X display :0", silence with
    // a limit of 3000 ms adds "(it did not answer within 3 s)".
    if (!drivers.empty())
        return {joinWithCommas(drivers), "",
                answer == XDisplayAnswer::Refused ? display : display + " (it" + silent + ")"};
    // The reason is looked up only after a refusal, as that makes connections of its own, which
    // can wait beyond `limit`.
    if (answer == XDisplayAnswer::Refused)
        return {"", "cannot open " + display + " (" + whyXDisplayRefused(x) + ")", ""};
    return {"", display + silent, ""};
}

std::string windowPlace(const std::string& drivers) {
    if (drivers == "x11") return "the X display " + environment("DISPLAY");
    if (drivers == "wayland") {
        const std::string name = environment("WAYLAND_DISPLAY");
        // Reached with the variable unset when SDL_VIDEODRIVER asked for wayland; wayland-0 is the
        // name Wayland clients then default to.
        return "the Wayland display " + (name.empty() ? std::string("wayland-0") : name);
    }
    return "a display (" + drivers + ")";
}

}  // namespace sim
