#pragma once
// The keyboard as the box's remote, shared by the terminal and the window
// front end; keytable.h says what each key does.
#include <functional>
#include <optional>
#include <string>

#include "toolkit/remotekey.h"

namespace sim {

class KeyScript;

// A key of the keyboard, after the front end has read it.
struct KeyboardKey {
    std::optional<RemoteKey> remote;  // a key that is always the remote's
    std::string typed;                // else: the character typed, UTF-8
    bool quit = false;                // else: the key that ends boxsim (Ctrl-C)
    std::string unknown = {};         // else: the name of a key that means nothing (End, F5)
};

// Queues the key on `script` as a step decided when it runs: a typed
// character is text for a field being edited then, or else its remote key.
// `unknown` is told about a key that means nothing, and a character that
// means nothing then, in the same words; `keyList` about `?`.
void queueKey(KeyScript& script, const KeyboardKey& key, std::function<void(const std::string&)> unknown,
              std::function<void()> keyList);

// True while the active window's focused widget is a text field being edited.
bool editingTextField();

// The one-line reminder of the keys, the longest of its forms that fits
// `width` cells (empty when none does).
std::string keyHelpLine(int width);

}  // namespace sim
