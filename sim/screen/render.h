#pragma once
// The screen the stand-in manages, drawn: the video plane (videoplane.h) and
// over it every visible top-level window, oldest first, with the skin's font
// size. Reads the same widget tree as the dump; changes nothing.
#include <string>

#include "screen/screenimage.h"

namespace sim {

void renderScreen(ScreenImage& image);

// Renders the screen and writes it as a PNG file; false with `error` set.
bool writeSnapshot(const std::string& path, std::string* error);

// Whether this boxsim can draw a snapshot at all; false with `why` set when it
// is built without the drawn screen, so that a run asking for one is refused
// before it starts.
bool drawsSnapshots(std::string* why);

// From now on the screen follows what the live decoder tells of its video
// plane (videoplane.h); called before the plug-in runs.
void followVideoPlane();

}  // namespace sim
