#pragma once
#include <chrono>

namespace sim {

// How long a child asked to end with SIGTERM has before it gets SIGKILL.
constexpr std::chrono::milliseconds kKillGrace(500);

}  // namespace sim
