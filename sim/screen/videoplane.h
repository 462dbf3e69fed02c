#pragma once
// What the video plane under the windows shows, read from the record of
// live-decoder calls (services/trace.h, read back as the tests do): the live picture until the plug-in
// parks the video stream, black while it is parked, and the still picture of
// the last Decoder::displayIFrameFromFile once one was given, until the video
// stream is set again. The last call wins, as on the box.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// The stream number that parks a stream of the live decoder.
constexpr int kParkedStream = 8190;

struct VideoPlane {
    enum class Shows { Live, Black, Still };
    Shows shows = Shows::Live;
    std::string stillFile;  // for Still

    bool operator==(const VideoPlane& o) const { return shows == o.shows && stillFile == o.stillFile; }
};

// The plane as the record stands now. Reads only the events added since the
// last call (a cleared record starts over from the live picture).
const VideoPlane& currentVideoPlane();

// The JSON string literal at `pos` of `json` read back into its bytes (the
// inverse of jsonQuote); `pos` moves past it. False when it is not one.
bool readJsonString(const std::string& json, std::size_t& pos, std::string& out);

}  // namespace sim
