#pragma once
// The keyboard as the box's remote, shared by the terminal and the window
// front end:
//
//   arrows            up down left right
//   Enter             ok
//   Escape, q         exit (stops the track; closes a dialog or the player)
//   F1..F4, r g y b   red green yellow blue
//   0..9              digits
//   Backspace         deletes before the cursor of a field being edited
//   ?                 the key list
//   Ctrl-C            ends boxsim
//
// While a text field is being edited, typed characters (q, r, digits, ...)
// go into it instead.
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
};

// Queues the key on `script` as a step decided when it runs: a typed
// character is text for a field being edited then, or else its remote key.
// `unknown` is told about a character that means nothing; `keyList` about `?`.
void queueKey(KeyScript& script, const KeyboardKey& key, std::function<void(const std::string&)> unknown,
              std::function<void()> keyList);

// True while the active window's focused widget is a text field being edited.
bool editingTextField();

// The one-line reminder and the full list.
const char* keyHelpLine();
const char* keyListText();

}  // namespace sim
