#pragma once
// What the video plane under the windows shows, as the live decoder tells it
// (services/videoplanelistener.h): the live picture until the plug-in parks
// the video stream, black while it is parked, and the still picture of the
// last Decoder::displayIFrameFromFile once one was given, until the video
// stream is set again. The last call wins, as on the box.
#include <string>

namespace sim {

struct VideoPlane {
    enum class Shows { Live, Black, Still };
    Shows shows = Shows::Live;
    std::string stillFile;  // for Still

    bool operator==(const VideoPlane& o) const { return shows == o.shows && stillFile == o.stillFile; }
};

// The plane as the live decoder last told it (live until followVideoPlane).
const VideoPlane& currentVideoPlane();

}  // namespace sim
