#pragma once
// The terminal's keys as the box's remote: what curses read (a key code or a
// character in raw mode) turned into the key the shared mapping (keymap.h)
// queues, so that the key table's test presses keys as the terminal gives them.
#include <cwchar>
#include <optional>

#include "screen/keymap.h"

namespace sim {

// A key code or control character that means nothing comes with its name
// (End, F5, Ctrl-A); nothing for a character the locale cannot write.
std::optional<KeyboardKey> ttyKeyboardKey(wint_t ch, bool isKeyCode);

// Any key by its name on the keyboard (Up, Enter, Backspace, Escape, F5, x),
// for Alt with that key: Escape followed at once by it.
std::string ttyKeyName(wint_t ch, bool isKeyCode);

}  // namespace sim
