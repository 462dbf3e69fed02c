#pragma once
// What `boxsim --version` prints: boxsim's version and the commit it was
// built from, and whether that tree held changes not committed.
#include <string>

namespace sim {

std::string versionText();

}  // namespace sim
