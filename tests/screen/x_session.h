#pragma once
// An X server of a test's own, and a connection to it for the window tests:
// find a window by title, read its pixels, press a key in it, ask it to close,
// destroy it.
#include <cstdint>
#include <string>
#include <vector>

#include "childrun.h"

namespace screen_tests {

// Xvfb, started on a display it picks; its output goes to PREFIX.out/.err.
class Xvfb {
public:
    explicit Xvfb(const std::string& prefix);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    // ":N", or empty when it did not start.
    const std::string& name() const { return name_; }
    // The X server dies at once, with every client's connection.
    void kill();

private:
    testing_support::ChildRun run_;
    std::string name_;
};

class XSession {
public:
    explicit XSession(const std::string& display);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool connected() const { return display_ != nullptr; }
    // 0 when there is no such window (yet).
    unsigned long findWindow(const std::string& title) const;
    // False unless the window is mapped and shown.
    bool windowSize(unsigned long window, int* width, int* height) const;
    // The window's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
    std::vector<std::uint32_t> grab(unsigned long window, int width, int height) const;
    // The F2 key pressed and released, as an event sent to the window.
    void pressF2(unsigned long window) const;
    // The key of an X keysym (XK_End, say) pressed and released, no modifier held.
    void press(unsigned long window, unsigned long keysym) const;
    // What a window manager sends when the window's close button is pressed.
    void close(unsigned long window) const;
    // The window destroyed by this client, as `xdotool windowclose` does it.
    void destroy(unsigned long window) const;

private:
    void* display_;
};

}  // namespace screen_tests
