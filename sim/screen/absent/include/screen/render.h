#pragma once
// Stands in for screen/render.h where boxsim is built without the drawn
// screen (BOXSIM_SCREEN=OFF): the one call boxsim makes, without cairo's
// headers. no_screen.cpp defines it.
#include <string>

namespace sim {

bool writeSnapshot(const std::string& path, std::string* error);

}  // namespace sim
