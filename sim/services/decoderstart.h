#pragma once
// What the stand-in's live decoder starts with.
#include "edecoder.h"

namespace sim {

// The live decoder's parameters when the host starts: distinct, non-zero
// stream numbers, so that a plug-in that parks and restores them shows.
inline constexpr decoderParameters kStartDecoderParameters{0x0100, 0x0101, 0, 0, 0, 0};

}  // namespace sim
