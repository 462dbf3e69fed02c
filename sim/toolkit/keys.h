#pragma once
// The remote's keys, delivered as the box would. Must be called from the
// thread that runs the EventLoop (the key script calls them when it is idle).
//
// A key goes to the active window (see registry.h): first to its focused
// widget, then, for a colour key, to its visible button bound to that colour
// with setShortcut, and last, for an arrow, ok or exit, to the window's virtual
// eventHandler as an action event of i_cursorActions (exit is the cancel action).
#include <string>

#include "toolkit/remotekey.h"

namespace sim {

// Delivers one key; returns true when some widget or the window consumed it.
bool pressKey(RemoteKey key);
// The same by the key's name (remotekey.h); an unknown name is ignored (false).
bool pressKey(const std::string& keyName);

// Types `chars` into the focused text field of the active window, which starts
// editing first if it was not; does nothing when no text field has the focus.
void typeText(const std::string& chars);

}  // namespace sim
