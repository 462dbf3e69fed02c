#pragma once
// The X connection behind the window, watched. Xlib's own handlers end the
// process with exit(1) when the connection goes (the X server ended, or
// dropped this client) or when a request fails (another client destroyed the
// window), and say so on a standard error the status line has taken: boxsim
// would end without a word, its end out of order.
#include <SDL.h>

#include <functional>
#include <string>

namespace sim {

// Installs the handlers for the X display and window behind `window`, when
// SDL draws it through X (else nothing). `lost` runs once the connection has
// gone, with what happened; it must make no call into Xlib, SDL's teardown
// included (the display takes none), and must not return: Xlib ends the
// process with status 1 when it does.
void watchXConnection(SDL_Window* window, std::function<void(const std::string& why)> lost);
// True once the X server has answered that the window is no more.
bool xWindowDestroyed();
// True once the connection has gone: no call may reach the display then.
bool xConnectionLost();
// Gives Xlib back the handlers it had.
void unwatchXConnection();

}  // namespace sim
