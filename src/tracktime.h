#pragma once
// A track's play time as the player shows it.
#include <tremor/ivorbisfile.h>

#include <cstdint>

namespace tracktime {

// Whole seconds: the sample total divided by the rate in signed 64-bit
// arithmetic (truncating), then the low 32 bits as a signed int. A negative
// error total divides like a length, which shows as 0:0.
inline std::int32_t lengthSeconds(ogg_int64_t total, long rate) {
    if (rate <= 0) return 0;  // never for a stream the library accepted
    const std::int64_t seconds = static_cast<std::int64_t>(total) / static_cast<std::int64_t>(rate);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
}

}  // namespace tracktime
