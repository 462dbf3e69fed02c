#pragma once
// Stands in for screen/render.h where boxsim is built without the drawn
// screen (BOXSIM_SCREEN=OFF): the calls boxsim makes, without cairo's
// headers. no_screen.cpp defines it.
#include <string>

namespace sim {

bool writeSnapshot(const std::string& path, std::string* error);

// From now on the screen follows what the live decoder tells of its video
// plane (videoplane.h); called before the plug-in runs.
void followVideoPlane();

}  // namespace sim
