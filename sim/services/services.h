#pragma once
// The stand-in's host services (child processes, getInfo, live decoder,
// framebuffer): what tests and the runner need beyond the host's declarations.
#include <cstddef>

#include "edecoder.h"

namespace sim {

// The live decoder's parameters when the host starts: distinct, non-zero
// stream numbers, so that a plug-in that parks and restores them shows.
inline constexpr decoderParameters kStartDecoderParameters{0x0100, 0x0101, 0, 0, 0, 0};

// Back to the start state between test cases: decoder parameters as above,
// framebuffer unlocked, every child of a deleted container killed and reaped.
void resetServices();

// Containers that exist (not yet deleted).
std::size_t liveContainerCount();
// Children of deleted containers that are not yet reaped.
std::size_t pendingOrphanCount();

}  // namespace sim
