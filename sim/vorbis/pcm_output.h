#pragma once
// Where the decoded sound goes: 16-bit signed samples in host byte order,
// channels interleaved. play() returns when the output has taken the data;
// for a real device or the paced stand-in that is about when it is heard, so
// the decoder command lasts as long as the music.
#include <cstddef>

namespace sim {

struct PcmFormat {
    long rate = 0;
    int channels = 0;
    bool operator==(const PcmFormat& o) const { return rate == o.rate && channels == o.channels; }
    bool operator!=(const PcmFormat& o) const { return !(*this == o); }
};

class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    // False when the output failed; the caller then plays on without it.
    virtual bool play(const char* bytes, size_t size) = 0;
};

}  // namespace sim
