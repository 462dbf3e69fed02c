#pragma once
// Decodes a track to the end and sends it to the audio device, or, where no
// device opens, to the paced stand-in, so the track always takes its length.
#include <memory>
#include <optional>
#include <string>

#include "ao_output.h"
#include "pcm_output.h"
#include "track_reader.h"

namespace sim {

class Player {
public:
    // Without `useAudioDevice` libao is never touched and every track is paced.
    // `quiet` keeps the audio libraries' chatter about a missing device off
    // standard error; otherwise the choice of output is reported there.
    Player(bool useAudioDevice, bool quiet);

    // Plays everything `track` yields; false with `error` set when the data
    // cannot be decoded. Returns once the last sample has been heard.
    bool play(TrackReader& track, std::string& error);

private:
    void openOutput(const PcmFormat& format);

    std::optional<AoLibrary> ao_;
    std::unique_ptr<PcmOutput> output_;
    PcmFormat format_;
    bool quiet_;
    bool reported_ = false;
    bool deviceMissing_ = false;
};

}  // namespace sim
