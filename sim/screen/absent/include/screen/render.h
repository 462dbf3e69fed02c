#pragma once
// Stands in for screen/render.h where boxsim is built without the drawn
// screen (BOXSIM_SCREEN=OFF): the calls boxsim makes, without cairo's
// headers. no_drawn.cpp and videoplane.cpp define it.
#include <string>

namespace sim {

bool writeSnapshot(const std::string& path, std::string* error);

// Whether this boxsim can draw a snapshot at all; false with `why` set when it
// is built without the drawn screen, so that a run asking for one is refused
// before it starts.
bool drawsSnapshots(std::string* why);

// From now on the screen follows what the live decoder tells of its video
// plane (videoplane.h); called before the plug-in runs.
void followVideoPlane();

}  // namespace sim
