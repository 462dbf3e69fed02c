#include "screen/keymap.h"

#include "etextinputfield.h"
#include "script/keyscript.h"
#include "toolkit/keys.h"
#include "toolkit/registry.h"

namespace sim {
namespace {

// The remote key a typed character stands for outside a text field.
std::optional<RemoteKey> remoteKeyFor(const std::string& c) {
    if (c == "q") return RemoteKey::exit;
    if (c == "r") return RemoteKey::red;
    if (c == "g") return RemoteKey::green;
    if (c == "y") return RemoteKey::yellow;
    if (c == "b") return RemoteKey::blue;
    const std::optional<RemoteKey> digit = remoteKeyNamed(c);
    if (digit && isDigitKey(*digit)) return digit;
    return std::nullopt;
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
    if (key.remote) {
        script.add(KeyStep{*key.remote});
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
        if (const std::optional<RemoteKey> remote = remoteKeyFor(c))
            pressKey(*remote);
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
