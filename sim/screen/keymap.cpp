/*
 * Turns a keyboard key into one step of the key script. A key tied to the remote, or one without
 * meaning, is settled when it is queued; a typed character is settled only when its step runs,
 * because the steps before it may have opened or left a text field.
 */
#include "screen/keymap.h"

#include "etextinputfield.h"
#include "screen/keytable.h"
#include "script/keyscript.h"
#include "toolkit/keys.h"
#include "toolkit/registry.h"

namespace sim {
namespace {

std::string meansNothing(const std::string& key) {
    return "key \"" + key + "\" means nothing here (? lists the keys)";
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
    if (!key.unknown.empty()) {
        script.add([name = key.unknown, unknown] {
            if (unknown) unknown(meansNothing(name));
        });
        return;
    }
    const std::string c = key.typed;
    script.add([c, unknown, keyList] {
        // The field comes first, so that "?" and the letters of remote keys can be typed as text
        // while a field is edited.
        if (editingTextField()) {
            typeText(c);
            return;
        }
        if (c == "?") {
            if (keyList) keyList();
            return;
        }
        if (const std::optional<RemoteKey> remote = remoteKeyForTyped(c))
            pressKey(*remote);
        else if (unknown)
            unknown(meansNothing(c));
    });
}

std::string keyHelpLine(int width) {
    // The longest that fits: a reminder is no use cut off in the middle.
    static const char* const lines[] = {
        "arrows move  Enter ok  Esc/q exit  F1-F4/r g y b colour keys  ? keys  ^C quit",
        "arrows  Enter ok  Esc/q exit  F1-F4/r g y b colours  ? keys  ^C quit",
        "Enter ok  Esc/q exit  ? keys  ^C quit",
        "? keys  ^C quit",
        "? keys",
    };
    // Ordered from longest to shortest and plain ASCII, so the first whose length fits is the
    // longest: 40 cells get the third, of 37 characters.
    for (const char* line : lines)
        if (static_cast<int>(std::char_traits<char>::length(line)) <= width) return line;
    return std::string();
}

}  // namespace sim
