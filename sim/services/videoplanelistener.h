#pragma once
// The live decoder tells one listener what its video plane now shows, as it
// changes: parked (black), live again, or a still picture. The screen listens
// and keeps the state; the trace stays a record that is only written.
#include <functional>
#include <string>

namespace sim {

// The stream number that parks a stream of the live decoder.
constexpr int kParkedStream = 8190;

struct VideoPlaneChange {
    enum class Kind { Parked, Live, StillShown };
    Kind kind;
    std::string stillFile;  // for StillShown
};

// Replaces the listener (an empty function: none).
void setVideoPlaneListener(std::function<void(const VideoPlaneChange&)> listener);
// Called by the live decoder.
void tellVideoPlaneListener(const VideoPlaneChange& change);

}  // namespace sim
