// The X side of the window test, apart from GoogleTest (Xlib's macros, such as
// None and Bool, clash with it).
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>

namespace screen_tests {
namespace {

// Windows come and go while the test looks (SDL makes short-lived ones): an
// error about one that has gone is no failure.
int ignoreError(Display*, XErrorEvent*) {
    // Xlib's default error handler would end the whole test process. With this one, a failed
    // request only shows in what the call returns, such as 0 or null.
    return 0;
}

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// Searches depth first: a child's own title is checked before its descendants, and the first exact
// match ends the search.
unsigned long findWindow(Display* d, Window under, const std::string& title) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    // A window destroyed since its parent was listed fails here and counts as no match, so the
    // caller goes on to its siblings.
    if (!XQueryTree(d, under, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (!found) found = findWindow(d, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

XSession::XSession(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    // The handler is process-wide, not tied to this connection.
    XSetErrorHandler(ignoreError);
}

XSession::~XSession() {
    if (display_) XCloseDisplay(dpy(display_));
}

// Call only when connected(): DefaultRootWindow reads through the display pointer.
unsigned long XSession::findWindow(const std::string& title) const {
    return screen_tests::findWindow(dpy(display_), DefaultRootWindow(dpy(display_)), title);
}

bool XSession::windowSize(unsigned long w, int* width, int* height) const {
    XWindowAttributes attrs;
    // IsViewable also requires every ancestor to be mapped. On false, width and height are left as
    // they were.
    if (!XGetWindowAttributes(dpy(display_), w, &attrs) || attrs.map_state != IsViewable) return false;
    *width = attrs.width;
    *height = attrs.height;
    return true;
}

std::vector<std::uint32_t> XSession::grab(unsigned long w, int width, int height) const {
    std::vector<std::uint32_t> out;
    // The server refuses an area reaching outside the window, which gives null here, so pass a
    // size just read with windowSize.
    XImage* image = XGetImage(dpy(display_), w, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<size_t>(width) * height);
    // Pixel (x, y) lands at y * width + x: at width 100, (3, 2) is element 203.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return out;
}

void XSession::pressF2(unsigned long w) const {
    press(w, XK_F2);
}

void XSession::press(unsigned long w, unsigned long keysym) const {
    Display* d = dpy(display_);
    for (int type : {KeyPress, KeyRelease}) {
        // Zeroing the event leaves its modifier state empty.
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.subwindow = None;
        e.xkey.time = CurrentTime;
        e.xkey.same_screen = True;
        // Key events carry keycodes, so the keysym is mapped through the server's current keyboard
        // layout.
        e.xkey.keycode = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    // XSendEvent only queues the request; without a flush it could sit in the client's buffer.
    XFlush(d);
}

void XSession::close(unsigned long w) const {
    Display* d = dpy(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty mask the event goes to the client that created the window, which decides
    // whether to close it.
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

void XSession::destroy(unsigned long w) const {
    XDestroyWindow(dpy(display_), w);
    // Waits until the server has handled the request, so the window is gone on return.
    XSync(dpy(display_), False);
}

// It says its display number on standard output once it takes connections.
Xvfb::Xvfb(const std::string& prefix)
    : run_({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, prefix) {
    run_.waitForOutput([](const std::string& out) { return out.find('\n') != std::string::npos; }, 20);
    const std::string out = run_.out();
    // Output "99" and a newline gives ":99"; without the newline the name stays empty.
    if (!out.empty() && out.back() == '\n') name_ = ":" + out.substr(0, out.size() - 1);
}

Xvfb::~Xvfb() {
    // SIGTERM lets the server remove its lock file and socket before it exits.
    run_.sendSignal(SIGTERM);
    run_.waitOrKill(5);
}

void Xvfb::kill() {
    run_.sendSignal(SIGKILL);
    run_.waitOrKill(5);
}

}  // namespace screen_tests
