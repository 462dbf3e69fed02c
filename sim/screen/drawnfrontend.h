#pragma once
// What the terminal and the window front ends do alike: the host status line,
// the key list on request (any key closes it), a key turned into a step, and
// a redraw only when what the screen shows has changed: the widgets and the
// video plane (the toolkit's change count moved), the status line, the key
// list, and what the front end adds (the terminal's size). A child's end is
// drawn at once, before the plug-in hears of it: its handler may hold the
// loop still (the player's pause after a track).
#include <cstdint>
#include <string>

#include "process/childendnotice.h"
#include "screen/frontend.h"
#include "screen/hoststatus.h"
#include "screen/keymap.h"
#include "script/keyscript.h"
#include "toolkit/changecount.h"

namespace sim {

class DrawnFrontEnd : public FrontEnd {
public:
    void showMessage(const std::string& text) override {
        status_.setMessage(text);
        update();
    }
    void showKeyList() override {
        keyList_ = true;
        update();
    }

protected:
    // Whether the terminal or window is there to draw on.
    virtual bool drawable() const = 0;
    virtual void draw() = 0;
    // More of what the screen shows that the widgets do not say.
    virtual std::string shownExtra() const { return std::string(); }

    void update(bool force = false) {
        if (!drawable()) return;
        status_.poll();
        std::string now = status_.statusLine() + '\n' + shownExtra() + (keyList_ ? "?" : "");
        if (!force && changeCount() == drawnAtChange_ && now == shown_) return;
        drawnAtChange_ = changeCount();
        shown_ = std::move(now);
        draw();
    }

    // Any key closes the key list while it shows; true when this one did.
    bool closeKeyList() {
        if (!keyList_) return false;
        keyList_ = false;
        update(true);
        return true;
    }
    // A key the person pressed, as a step of `script`.
    void queue(KeyScript& script, const KeyboardKey& key) {
        queueKey(
            script, key, [this](const std::string& m) { showMessage(m); }, [this] { showKeyList(); });
    }

    HostStatus status_;
    bool keyList_ = false;

private:
    ChildEndListener childEnds_{[this] {
        status_.catchUp();
        update();
    }};
    std::uint64_t drawnAtChange_ = 0;
    std::string shown_;
};

}  // namespace sim
