// Apart from the front end: Xlib's macros (None, Bool, Status) clash with C++.
#include "screen/sdl/xprobe.h"

#include <X11/Xlib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

XDisplayAnswer probeXDisplay(const std::string& display, std::chrono::milliseconds limit) {
    struct Probe {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool connected = false;
    };
    const auto probe = std::make_shared<Probe>();
    // A thread of its own: a connection that hangs cannot be given up from
    // inside Xlib. Left behind then, it ends with the process, which refuses
    // the window and exits soon after.
    std::thread([probe, display] {
        Display* d = XOpenDisplay(display.c_str());
        if (d) XCloseDisplay(d);
        const std::lock_guard<std::mutex> lock(probe->mutex);
        probe->connected = d != nullptr;
        probe->done = true;
        probe->ended.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(probe->mutex);
    if (!probe->ended.wait_for(lock, limit, [&] { return probe->done; })) return XDisplayAnswer::Silent;
    return probe->connected ? XDisplayAnswer::Connected : XDisplayAnswer::Refused;
}

}  // namespace sim
