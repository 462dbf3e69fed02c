#include "player.h"

#include <cstdio>

#include "paced_output.h"
#include "stderr_silencer.h"

namespace sim {

Player::Player(bool useAudioDevice, bool quiet) : quiet_(quiet) {
    if (useAudioDevice) ao_.emplace();
}

void Player::openOutput(const PcmFormat& format) {
    output_.reset();  // a device is closed before the next one opens
    format_ = format;
    bool device = false;
    if (ao_ && !deviceMissing_) {
        std::optional<StderrSilencer> silence;
        if (quiet_) silence.emplace();
        output_ = AoOutput::open(*ao_, format);
        device = output_ != nullptr;
        deviceMissing_ = !device;  // it will not turn up for the next stream of the file
    }
    if (!output_) output_ = std::make_unique<PacedOutput>(format);
    if (!quiet_ && !reported_) {
        std::fputs(device ? "  output: audio device\n" : "  output: none, paced in real time\n", stderr);
        reported_ = true;
    }
}

bool Player::play(TrackReader& track, std::string& error) {
    // Small pieces: each play() on a device blocks for about this much sound.
    char buffer[4096];
    int playingLink = -1;
    for (;;) {
        int link = 0;
        const long got = track.read(buffer, sizeof buffer, link);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data: play on after it
        if (got < 0) {
            error = "the stream does not decode";
            return false;
        }
        if (link != playingLink || !output_) {
            // A chained file may change rate or channels between its streams.
            playingLink = link;
            const PcmFormat format = track.format();
            if (format.rate <= 0 || format.channels <= 0) {
                error = "the stream has no sample rate or channels";
                return false;
            }
            if (!output_ || format != format_) openOutput(format);
        }
        if (!output_->play(buffer, static_cast<size_t>(got))) {
            // The device went away: the rest of the track keeps its time.
            output_ = std::make_unique<PacedOutput>(format_);
            output_->play(buffer, static_cast<size_t>(got));
        }
    }
    output_.reset();  // lets a device play out its buffer
    return true;
}

}  // namespace sim
