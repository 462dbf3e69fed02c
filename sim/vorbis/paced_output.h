#pragma once
// The output where no audio device opens: the sound goes nowhere, but it is
// paced against the monotonic clock from the first call, so the command still
// ends when the music would. Like a device's buffer, it takes up to a slice
// of sound (two seconds) ahead of the clock at once and then sleeps until all of it would
// have been heard: a few sleeps a second, not one for every small read. The
// destructor waits for the last of the sound.
#include <cstdint>
#include <ctime>

#include "pcm_output.h"

namespace sim {

class PacedOutput : public PcmOutput {
public:
    // The first sample sounds at the moment of construction.
    explicit PacedOutput(const PcmFormat& format);
    ~PacedOutput() override;

    bool play(const char* bytes, size_t size) override;

private:
    // The moment the last sample played so far ends.
    timespec end() const;

    PcmFormat format_;
    timespec start_;
    uint64_t frames_ = 0;  // played since start_, per channel
};

}  // namespace sim
