/*
 * Holds the single video plane listener and passes each change on to it.
 */
#include "services/videoplanelistener.h"

#include "toolkit/changecount.h"

namespace sim {
namespace {

std::function<void(const VideoPlaneChange&)>& listener() {
    static std::function<void(const VideoPlaneChange&)> l;
    return l;
}

}  // namespace

void setVideoPlaneListener(std::function<void(const VideoPlaneChange&)> l) {
    listener() = std::move(l);
}

void tellVideoPlaneListener(const VideoPlaneChange& change) {
    // Counted even when no listener is set, and before one runs.
    sim::noteChange();
    if (listener()) listener()(change);
}

}  // namespace sim
