#include "screen/keymap.h"

#include "etextinputfield.h"
#include "loop/script.h"
#include "toolkit/keys.h"
#include "toolkit/registry.h"

namespace sim {
namespace {

// The remote key a typed character stands for outside a text field, or "".
std::string remoteKeyFor(const std::string& c) {
    if (c == "q") return "exit";
    if (c == "r") return "red";
    if (c == "g") return "green";
    if (c == "y") return "yellow";
    if (c == "b") return "blue";
    if (c.size() == 1 && c[0] >= '0' && c[0] <= '9') return c;
    return "";
}

}  // namespace

bool editingTextField() {
    eWidget* window = activeWindow();
    eWidget* focus = window ? window->getFocus() : nullptr;
    auto* field = dynamic_cast<eTextInputField*>(focus);
    return field && field->isEditing();
}

void queueKey(KeyScript& script, const KeyboardKey& key, std::function<void(const std::string&)> unknown,
              std::function<void()> keyList) {
    if (!key.remote.empty()) {
        script.add(key.remote);
        return;
    }
    const std::string c = key.typed;
    script.add([c, unknown, keyList] {
        if (editingTextField()) {
            typeText(c);
            return;
        }
        if (c == "?") {
            if (keyList) keyList();
            return;
        }
        const std::string remote = remoteKeyFor(c);
        if (!remote.empty())
            pressKey(remote);
        else if (unknown)
            unknown("key \"" + c + "\" means nothing here (? lists the keys)");
    });
}

const char* keyHelpLine() {
    return "arrows move  Enter ok  Esc/q exit  F1-F4 or r g y b colour keys  0-9  ? keys  Ctrl-C quit";
}

const char* keyListText() {
    return "Keys (the box's remote)\n"
           "\n"
           "  Up Down Left Right   move the focus / the list cursor\n"
           "  Enter                ok: press the focused button, play the\n"
           "                       list's entry, start or end editing\n"
           "  Escape, q            exit: stop the track; close a dialog\n"
           "                       or the player when nothing plays\n"
           "  F1, r                red     (<<  previous track)\n"
           "  F2, g                green   (>   play)\n"
           "  F3, y                yellow  (Playlist; case while editing)\n"
           "  F4, b                blue    (>>  next track)\n"
           "  0 .. 9               digits\n"
           "  Backspace            delete before the edit cursor\n"
           "  While a text field is edited, typed characters go into it.\n"
           "  ?                    this list (any key closes it)\n"
           "  Ctrl-C               end boxsim (the decoder ends with it)";
}

}  // namespace sim
