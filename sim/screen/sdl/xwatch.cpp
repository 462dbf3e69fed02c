// Apart from the front end: Xlib's macros (None, Bool, Status) clash with C++.
#include "screen/sdl/xwatch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace sim {
namespace {

// Process-wide state, because Xlib's handlers get no pointer of the caller's.
struct Watch {
    std::function<void(const std::string&)> lost;
    std::string display;
    Window window = 0;
    bool destroyed = false;
    bool connectionLost = false;
    bool installed = false;
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIoError = nullptr;
};

Watch& watch() {
    static Watch w;
    return w;
}

int onIoError(Display*) {
    Watch& w = watch();
    w.connectionLost = true;
    if (w.lost) w.lost("the connection to the X display " + w.display + " was lost");
    return 0;
}

// Called inside Xlib, which it must not call back: it only takes note.
int onError(Display* d, XErrorEvent* e) {
    Watch& w = watch();
    // An error on some other resource goes on to the previous handler.
    if (e->resourceid == w.window && (e->error_code == BadWindow || e->error_code == BadDrawable)) {
        w.destroyed = true;
        return 0;
    }
    return w.previousError ? w.previousError(d, e) : 0;
}

}  // namespace

void watchXConnection(SDL_Window* window, std::function<void(const std::string& why)> lost) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version to learn the layout of the struct, so it is set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Watch& w = watch();
    w.lost = std::move(lost);
    w.display = DisplayString(info.info.x11.display);
    w.window = info.info.x11.window;
    w.destroyed = false;
    w.connectionLost = false;
    // A second call only renews the callback, the names and the flags. Installing again would
    // store onError as its own predecessor, and an error it passes on would recurse without end.
    if (w.installed) return;
    w.previousError = XSetErrorHandler(onError);
    w.previousIoError = XSetIOErrorHandler(onIoError);
    w.installed = true;
}

bool xWindowDestroyed() {
    return watch().destroyed;
}

bool xConnectionLost() {
    return watch().connectionLost;
}

void unwatchXConnection() {
    Watch& w = watch();
    if (!w.installed) return;
    XSetErrorHandler(w.previousError);
    XSetIOErrorHandler(w.previousIoError);
    // The reset drops the callback and clears both flags, so xWindowDestroyed and xConnectionLost
    // answer false afterwards, and a later watchXConnection installs the handlers afresh.
    w = Watch();
}

}  // namespace sim
