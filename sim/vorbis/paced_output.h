#pragma once
// The output where no audio device opens: the sound goes nowhere, but each
// play() returns only when the data would have been heard, timed against the
// monotonic clock from the first call. So the command still ends when the
// music would.
#include <cstdint>
#include <ctime>

#include "pcm_output.h"

namespace sim {

class PacedOutput : public PcmOutput {
public:
    // The first sample sounds at the moment of construction.
    explicit PacedOutput(const PcmFormat& format);

    bool play(const char* bytes, size_t size) override;

private:
    // The moment the last sample played so far ends.
    timespec end() const;

    PcmFormat format_;
    timespec start_;
    uint64_t frames_ = 0;  // played since start_, per channel
};

}  // namespace sim
